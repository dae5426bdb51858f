#pragma once

#include <optional>
#include <string>

#include "core/base/Message.h"
#include "core/files/FileIo.h"
#include "core/image/AddressPieces.h"

namespace corva {

// Reads an Intel HEX file strictly: every line a record with its checksum, data records within
// their 64 KiB segment, one end record and nothing after it but blank lines. Each data record's
// bytes go to the sink with their address; strName names the file in messages.
std::optional<Message> ReadIntelHex(const CInputFile& file, const std::string& strName, const PieceSink& sink);

}  // namespace corva
