#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/base/Message.h"

namespace corva {

enum class ImageFormat {
    Binary,    // the image's bytes as they are
    IntelHex,  // extended linear address records, 32 data bytes a line
    SRecord,   // S3 records, 32 data bytes a line
};

// The formats' names on the command line and in manifests, by ImageFormat.
inline constexpr std::array<const char*, 3> kImageFormatNames = {"bin", "hex", "srec"};

// How the image goes into its file: padded with 0xFF to a flash's size, and written as raw bytes
// or as address records that a programmer places from dwBase on. The window always writes the raw
// image; corva-cli chooses.
struct OutputForm {
    ImageFormat format = ImageFormat::Binary;
    std::optional<std::uint64_t> padTo;
    std::uint32_t dwBase = 0;
    // HEX and S-record only: the erase block whose 0xFF-only copies the file leaves out, 0 for none.
    std::uint32_t nSkipErasedBlock = 0;

    bool operator==(const OutputForm&) const = default;
};

// HEX and S-record files address 32 bits.
inline constexpr std::uint64_t kRecordAddressSpace = std::uint64_t{1} << 32;

// The bytes the file holds before encoding: the image and its checksum, then the padding.
std::uint64_t PaddedLength(const OutputForm& form, std::uint64_t nFileLength);

// Why a file of nFileLength bytes (the image and its checksum) cannot take this form, or nothing.
std::optional<Message> OutputFormRefusal(const OutputForm& form, std::uint64_t nFileLength);

}  // namespace corva
