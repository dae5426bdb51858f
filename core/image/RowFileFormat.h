#pragma once

#include <string>

namespace corva {

// What a row file holds, as its name says: the bytes themselves, or a description of them that is
// decoded before the row is placed.
enum class RowFileFormat { Raw, IntelHex, SRecord, Elf };

// By the extension, in any case: .hex/.ihex, .srec/.s19/.s28/.s37/.mot, .elf/.axf/.out; any
// other name is raw.
RowFileFormat RowFileFormatOfName(const std::string& strPath);

}  // namespace corva
