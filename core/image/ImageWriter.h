#pragma once

#include <atomic>
#include <utility>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/base/Message.h"
#include "core/files/FileIo.h"
#include "core/image/OutputForm.h"
#include "core/image/StreamDigest.h"

namespace corva {

class CDigestWorker;

enum class RenderError {
    None,
    FileTooShort,   // a row file yielded fewer bytes than its range: strPath, nExpected
    NoMemory,       // the chunk buffer could not be allocated
    ReadFailed,     // the system failed to read a row file: strPath
    OutputCreate,   // the output file could not be created: strPath, reason when the system gave one
    OutputWrite,    // the output file could not be written or put in place: strPath, bNoSpace, reason
    Cancelled,      // stopped on request before the output was complete
};

struct RenderResult {
    RenderError error = RenderError::None;
    std::string strPath;
    std::uint32_t nExpected = 0;
    bool bNoSpace = false;
    Message reason;  // why, in both languages, where there is a reason
    // CRC-32/MPEG-2 of the image as composed at the marked point; valid once every chunk passed.
    bool bImageCrcValid = false;
    std::uint32_t dwImageCrc = 0;
    // Block CRC of the L image bytes, when the checksum is appended.
    std::uint32_t dwChecksum = 0;

    bool Ok() const { return error == RenderError::None; }
};

// Bytes at one place of the rendered output, kept as they pass (a record copy's stored CRC).
struct CapturedRange {
    std::uint64_t nOffset = 0;
    std::vector<std::uint8_t> bytes;  // sized by the caller; filled as far as the output reaches
};

// What a render can take down for a manifest in its one pass: the output's bytes (the trailing
// checksum included), each row file's bytes as read, and chosen places of the output.
struct RenderDigests {
    StreamDigest image;
    std::vector<StreamDigest> files;  // one for each CopyFile, in the order they were given
    std::vector<CapturedRange> captures;

    void Take(std::uint64_t nPos, const std::uint8_t* pData, std::size_t nCount);
    // The captures alone, for a caller that hashes the image elsewhere.
    void Capture(std::uint64_t nPos, const std::uint8_t* pData, std::size_t nCount);
};

// A request to stop a render, polled after each chunk: a window sets it from its own thread while
// another one renders.
class CRenderStop {
public:
    void Request() { m_bRequested.store(true, std::memory_order_relaxed); }
    bool Requested() const { return m_bRequested.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_bRequested{false};
};

// Assembles an image of L bytes. The build records its writes as an ordered list of operations
// (bytes copied in, ranges of row files, zeroed ranges) over an image that starts as 0xFF; a later
// operation covers what it overlaps. Rendering then makes the image front to back through one
// small reused buffer, so no buffer of the image's size ever exists, every row file is read once
// straight into that buffer, and the CRCs are taken in the same single pass.
class CImageWriter {
public:
    static constexpr std::size_t kDefaultChunkBytes = std::size_t{1} << 20;

    explicit CImageWriter(std::uint64_t nImageLength) : m_nImageLength(nImageLength) {}

    std::uint64_t ImageLength() const { return m_nImageLength; }
    // Whether nSize bytes at nOffset lie within the image. Operations are clipped to the image
    // in any case; the build uses this to refuse a layout before it records anything.
    bool Contains(std::uint64_t nOffset, std::uint64_t nSize) const;

    void CopyBytes(std::uint64_t nOffset, const void* pData, std::size_t nSize);
    template <typename Record>
    void CopyRecord(std::uint64_t nOffset, const Record& record)
    {
        CopyBytes(nOffset, &record, sizeof record);
    }
    // The first nSize bytes of an open file, read when the image is rendered.
    void CopyFile(std::uint64_t nOffset, std::shared_ptr<const CInputFile> file, std::string strPath, std::uint32_t nSize);
    void Zero(std::uint64_t nOffset, std::uint64_t nSize);
    // The image CRC is taken over the image as composed by the operations recorded so far.
    void MarkImageCrc();
    // The rendered file carries the block CRC of the L image bytes after them, little-endian.
    void AppendChecksum();

    // How the file takes the image: padding after the image (and its checksum), and the format.
    // The build checks the form against FileLength before it renders.
    void SetOutputForm(const OutputForm& form) { m_form = form; }
    // The image and its checksum, before any padding.
    std::uint64_t FileLength() const { return m_nImageLength + (m_bAppendChecksum ? kChecksumBytes : 0); }

    // Called after each chunk has been written with the image bytes done so far and the image's
    // length, so that a window can show how far a long build has come.
    using ProgressCallback = std::function<void(std::uint64_t nDone, std::uint64_t nTotal)>;
    void SetProgress(ProgressCallback progress) { m_progress = std::move(progress); }
    // Once requested, the render ends after the chunk it is at with RenderError::Cancelled; a file
    // being written is discarded as after a failure. The caller keeps it alive.
    void SetStop(const CRenderStop* pStop) { m_pStop = pStop; }
    // Each render fills these afresh; the caller keeps them alive and sets its captures first.
    void SetDigests(RenderDigests* pDigests) { m_pDigests = pDigests; }
    using Sink = std::function<bool(const std::uint8_t*, std::size_t)>;
    // The bytes, chunk by chunk in order, to any consumer (a comparison, a digest).
    RenderResult RenderToSink(const Sink& sink, std::size_t nChunkBytes = kDefaultChunkBytes) const
    {
        return Render(sink, nChunkBytes);
    }

    // Writes the image (and the checksum, then the padding, in the form's format) to strTarget
    // through a temporary file that replaces the target only when complete; on failure the
    // target is as it was and nothing is left.
    // The row files are let go before the target is replaced, so the writer renders only once.
    RenderResult RenderToFile(const std::string& strTarget, std::size_t nChunkBytes = kDefaultChunkBytes);
    // The same bytes, chunk by chunk, to a stream that cannot be replaced as a file is (a standard
    // output); what the sink took stays taken when the render fails.
    RenderResult RenderFileToSink(const Sink& sink, std::size_t nChunkBytes = kDefaultChunkBytes) const
    {
        return RenderEncoded(sink, nChunkBytes);
    }
    // The same bytes in memory, for comparisons.
    RenderResult RenderToMemory(std::vector<std::uint8_t>& bytes, std::size_t nChunkBytes = kDefaultChunkBytes) const;

private:
    struct BytesSource {
        std::vector<std::uint8_t> bytes;
    };
    struct FileSource {
        std::shared_ptr<const CInputFile> file;
        std::string strPath;
        std::size_t nFile = 0;  // its place among the CopyFile calls
    };
    struct ZeroSource {};
    struct Operation {
        std::uint64_t nOffset;
        std::uint64_t nSize;
        std::variant<BytesSource, FileSource, ZeroSource> source;
    };
    static constexpr std::uint64_t kChecksumBytes = 4;

    // The image's bytes, then the checksum and the padding, to the sink.
    RenderResult Render(const Sink& sink, std::size_t nChunkBytes) const;
    // The same through the form's encoder.
    RenderResult RenderEncoded(const Sink& sink, std::size_t nChunkBytes) const;
    void ReleaseFiles();
    // Applies one operation to the chunk holding image bytes nChunkStart .. + nChunkSize.
    // A file's bytes go to pFileDigests when given, else are hashed at once.
    bool Apply(const Operation& op, std::uint8_t* pChunk, std::uint64_t nChunkStart, std::size_t nChunkSize,
               CDigestWorker* pFileDigests, RenderResult& result) const;
    // Sets to 0xFF the chunk's bytes that none of the first nOps operations writes: the fill, also
    // where only operations after the image CRC's mark write, which that CRC sees unwritten.
    void FillUnwritten(std::uint8_t* pChunk, std::uint64_t nChunkStart, std::size_t nChunkSize, std::size_t nOps,
                       std::vector<std::pair<std::uint64_t, std::uint64_t>>& spans) const;
    // Whether an operation after nOp lies over some of nOp's bytes in the chunk.
    bool OverlappedLater(std::size_t nOp, std::uint64_t nChunkStart, std::size_t nChunkSize) const;
    // Whether a stop was requested; marks the result cancelled when so.
    bool Stopped(RenderResult& result) const;

    std::uint64_t m_nImageLength;
    std::vector<Operation> m_ops;
    static constexpr std::size_t kNoMark = static_cast<std::size_t>(-1);
    std::size_t m_nImageCrcMark = kNoMark;
    bool m_bAppendChecksum = false;
    OutputForm m_form;
    ProgressCallback m_progress;
    const CRenderStop* m_pStop = nullptr;
    RenderDigests* m_pDigests = nullptr;
    std::size_t m_nFiles = 0;
};

}  // namespace corva
