#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/image/OutputForm.h"

namespace corva {

// Turns the image's bytes, handed over front to back in pieces of any size, into the bytes of its
// file, and hands those on as they are made: nothing the size of the image is ever held.
class CImageEncoder {
public:
    using Sink = std::function<bool(const std::uint8_t*, std::size_t)>;

    // The encoder for the format; the records address the image from dwBase on.
    static std::unique_ptr<CImageEncoder> Make(ImageFormat format, std::uint32_t dwBase, Sink sink);

    virtual ~CImageEncoder() = default;
    // False when the sink refused bytes.
    virtual bool Write(const std::uint8_t* pData, std::size_t nCount) = 0;
    // nCount bytes of 0xFF the file need not carry: records leave them out and the records after
    // them keep their addresses; any other encoder (a raw file, whose bytes are its contract)
    // writes them.
    virtual bool Skip(std::uint64_t nCount);
    // Ends the file after the last image byte.
    virtual bool Finish() = 0;
};

}  // namespace corva
