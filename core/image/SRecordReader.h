#pragma once

#include <optional>
#include <string>

#include "core/base/Message.h"
#include "core/files/FileIo.h"
#include "core/image/AddressPieces.h"

namespace corva {

// Reads a Motorola S-record file strictly: every line a record with its checksum, a count record
// (S5, S6) only where it counts the data records before it, and nothing after a termination record
// (S7, S8, S9) but blank lines. The termination record itself may be missing, as many writers
// leave it out when the file names no start address. Each data record's bytes go to the sink with their
// address; strName names the file in messages.
std::optional<Message> ReadSRecords(const CInputFile& file, const std::string& strName, const PieceSink& sink);

}  // namespace corva
