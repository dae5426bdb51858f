#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/dialog/MergeState.h"

namespace corva {

// Each parser names strWhere (the option or the project key) in its error, and quotes the text
// whole, as ShownText shows it.
ChipPlatform ParsePlatform(const std::string& strWhere, const std::string& strText);
PackMode ParsePackMode(const std::string& strWhere, const std::string& strText);
// Hexadecimal with 0x, or decimal; up to 32 bits.
std::uint32_t ParseNumber32(const std::string& strWhere, const std::string& strText);
// Decimal digits only, as typed into the alignment field.
int ParseDecimal(const std::string& strWhere, const std::string& strText);
// "ROW=X": a row number from 1 to 8 and an offset as ParseNumber32 reads it.
std::pair<int, std::uint32_t> ParseRowOffset(const std::string& strWhere, const std::string& strText);

const char* PlatformName(ChipPlatform platform);
const char* PackModeName(PackMode mode);

}  // namespace corva
