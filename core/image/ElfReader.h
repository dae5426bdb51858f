#pragma once

#include <optional>
#include <string>

#include "core/base/Message.h"
#include "core/files/FileIo.h"
#include "core/image/AddressPieces.h"

namespace corva {

// Reads an ELF file (32 or 64 bits, either byte order) for the bytes a raw copy of it holds: each
// section that is loaded and has contents in the file, at its load address (the segment's physical
// address where a loadable segment holds the section, its own address otherwise), in address order.
// A file without section headers gives its loadable segments instead. Every header and every
// section's contents must lie within the file, and no two sections may share an address.
std::optional<Message> ReadElf(const CInputFile& file, const std::string& strName, const PieceSink& sink);

}  // namespace corva
