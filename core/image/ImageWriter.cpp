#include "core/image/ImageWriter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "core/base/Crc.h"
#include "core/files/OutputFile.h"
#include "core/image/DigestWorker.h"
#include "core/image/ImageEncoder.h"

namespace corva {

void RenderDigests::Take(std::uint64_t nPos, const std::uint8_t* pData, std::size_t nCount)
{
    image.Update(pData, nCount);
    Capture(nPos, pData, nCount);
}

void RenderDigests::Capture(std::uint64_t nPos, const std::uint8_t* pData, std::size_t nCount)
{
    for (CapturedRange& capture : captures) {
        const std::uint64_t nFrom = std::max(nPos, capture.nOffset);
        const std::uint64_t nTo = std::min(nPos + nCount, capture.nOffset + capture.bytes.size());
        if (nFrom < nTo) {
            std::memcpy(capture.bytes.data() + (nFrom - capture.nOffset), pData + (nFrom - nPos),
                        static_cast<std::size_t>(nTo - nFrom));
        }
    }
}

bool CImageWriter::Contains(std::uint64_t nOffset, std::uint64_t nSize) const
{
    // Comparing against the remaining space avoids the sum of offset and size, which could wrap.
    // With a length of 100, offset 96 and size 5 fail because only 4 bytes remain, while offset
    // 100 with size 0 passes.
    return nOffset <= m_nImageLength && nSize <= m_nImageLength - nOffset;
}

void CImageWriter::CopyBytes(std::uint64_t nOffset, const void* pData, std::size_t nSize)
{
    const auto* pBytes = static_cast<const std::uint8_t*>(pData);
    // The bytes are copied now, so the caller may change or free its record afterwards without
    // affecting the image.
    m_ops.push_back({nOffset, nSize, BytesSource{std::vector<std::uint8_t>(pBytes, pBytes + nSize)}});
}

void CImageWriter::CopyFile(std::uint64_t nOffset, std::shared_ptr<const CInputFile> file, std::string strPath,
                            std::uint32_t nSize)
{
    // Nothing is read yet; the shared pointer keeps the file open until rendering. The running
    // number ties this operation to its digest, and its final value sets how many digests a render
    // prepares.
    m_ops.push_back({nOffset, nSize, FileSource{std::move(file), std::move(strPath), m_nFiles++}});
}

void CImageWriter::Zero(std::uint64_t nOffset, std::uint64_t nSize)
{
    // Zero bytes need an operation of their own because untouched parts of the image are 0xFF.
    m_ops.push_back({nOffset, nSize, ZeroSource{}});
}

void CImageWriter::MarkImageCrc()
{
    // Stored as a count of operations: those before it are in the image CRC and those after it are
    // not. A second call moves the mark.
    m_nImageCrcMark = m_ops.size();
}

void CImageWriter::AppendChecksum()
{
    m_bAppendChecksum = true;
}

bool CImageWriter::Apply(const Operation& op, std::uint8_t* pChunk, std::uint64_t nChunkStart, std::size_t nChunkSize,
                         CDigestWorker* pFileDigests, RenderResult& result) const
{
    // Offsets come from 32-bit fields, so these sums cannot overflow 64 bits.
    const std::uint64_t nFrom = std::max(op.nOffset, nChunkStart);
    const std::uint64_t nTo = std::min({op.nOffset + op.nSize, nChunkStart + nChunkSize, m_nImageLength});
    if (nFrom >= nTo) {
        return true;
    }
    std::uint8_t* pDest = pChunk + (nFrom - nChunkStart);
    const auto nCount = static_cast<std::size_t>(nTo - nFrom);
    const std::uint64_t nSourcePos = nFrom - op.nOffset;

    if (const auto* pBytes = std::get_if<BytesSource>(&op.source)) {
        std::memcpy(pDest, pBytes->bytes.data() + nSourcePos, nCount);
    } else if (const auto* pFile = std::get_if<FileSource>(&op.source)) {
        // Bytes that could not be read are never used: the system failed to read them, or the
        // file changed since it was checked.
        bool bFailed = false;
        if (!pFile->file || pFile->file->ReadAt(nSourcePos, pDest, nCount, &bFailed) != nCount) {
            result.error = bFailed ? RenderError::ReadFailed : RenderError::FileTooShort;
            result.strPath = pFile->strPath;
            result.nExpected = static_cast<std::uint32_t>(op.nSize);
            return false;
        }
        // Chunks go front to back, so each file's bytes arrive here in order, each once.
        if (m_pDigests && pFileDigests) {
            pFileDigests->Add(m_pDigests->files[pFile->nFile], pDest, nCount);
        } else if (m_pDigests) {
            m_pDigests->files[pFile->nFile].Update(pDest, nCount);
        }
    } else {
        std::memset(pDest, 0, nCount);
    }
    return true;
}

bool CImageWriter::Stopped(RenderResult& result) const
{
    // Without a stop object a render cannot be cancelled. A request seen after the last image
    // chunk still cancels, although the sink has received the entire image.
    if (m_pStop && m_pStop->Requested()) {
        result.error = RenderError::Cancelled;
        return true;
    }
    return false;
}

void CImageWriter::FillUnwritten(std::uint8_t* pChunk, std::uint64_t nChunkStart, std::size_t nChunkSize,
                                 std::size_t nOps, std::vector<std::pair<std::uint64_t, std::uint64_t>>& spans) const
{
    const std::uint64_t nChunkEnd = nChunkStart + nChunkSize;
    spans.clear();
    for (std::size_t i = 0; i < nOps; ++i) {
        const std::uint64_t nFrom = std::max(m_ops[i].nOffset, nChunkStart);
        const std::uint64_t nTo = std::min(m_ops[i].nOffset + m_ops[i].nSize, nChunkEnd);
        if (nFrom < nTo) {
            spans.emplace_back(nFrom, nTo);
        }
    }
    std::sort(spans.begin(), spans.end());
    std::uint64_t nFilledTo = nChunkStart;
    for (const auto& [nFrom, nTo] : spans) {
        if (nFrom > nFilledTo) {
            std::memset(pChunk + (nFilledTo - nChunkStart), 0xFF, static_cast<std::size_t>(nFrom - nFilledTo));
        }
        nFilledTo = std::max(nFilledTo, nTo);
    }
    if (nChunkEnd > nFilledTo) {
        std::memset(pChunk + (nFilledTo - nChunkStart), 0xFF, static_cast<std::size_t>(nChunkEnd - nFilledTo));
    }
}

bool CImageWriter::OverlappedLater(std::size_t nOp, std::uint64_t nChunkStart, std::size_t nChunkSize) const
{
    const std::uint64_t nFrom = std::max(m_ops[nOp].nOffset, nChunkStart);
    const std::uint64_t nTo = std::min(m_ops[nOp].nOffset + m_ops[nOp].nSize, nChunkStart + nChunkSize);
    return nFrom < nTo && std::any_of(m_ops.begin() + static_cast<std::ptrdiff_t>(nOp) + 1, m_ops.end(),
                       [&](const Operation& later) { return later.nOffset < nTo && nFrom < later.nOffset + later.nSize; });
}

RenderResult CImageWriter::Render(const Sink& sink, std::size_t nChunkBytes) const
{
    RenderResult result;
    const std::uint64_t nPaddedLength = PaddedLength(m_form, FileLength());
    const std::size_t nBufferBytes = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(nPaddedLength, 1, std::max<std::size_t>(nChunkBytes, 1)));
    // With digests the chunks take turns in two buffers: the digest threads read one while the
    // render fills the other.
    const std::size_t nBuffers = m_pDigests && CDigestWorker::HasSpareCore() ? 2 : 1;
    const std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[nBufferBytes * nBuffers]);
    if (!buffer) {
        result.error = RenderError::NoMemory;
        return result;
    }
    const bool bMarked = m_nImageCrcMark != kNoMark;
    const std::size_t nBeforeMark = bMarked ? m_nImageCrcMark : m_ops.size();
    CCrc32Mpeg2Stream imageCrc;
    CBlockCrc32Stream checksum;
    if (m_pDigests) {
        m_pDigests->image = {};
        m_pDigests->files.assign(m_nFiles, {});
    }
    // Declared after the buffer, so that they are done with it before it goes.
    std::optional<CDigestWorker> imageDigest;
    std::optional<CDigestWorker> fileDigests;
    if (nBuffers == 2) {
        imageDigest.emplace();
        fileDigests.emplace();
    }

    std::uint8_t* pChunk = buffer.get();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> writtenSpans;
    writtenSpans.reserve(m_ops.size());
    for (std::uint64_t nStart = 0; nStart < m_nImageLength; nStart += nBufferBytes) {
        pChunk = buffer.get() + (nStart / nBufferBytes % nBuffers) * nBufferBytes;
        const auto nSize = static_cast<std::size_t>(std::min<std::uint64_t>(nBufferBytes, m_nImageLength - nStart));
        FillUnwritten(pChunk, nStart, nSize, nBeforeMark, writtenSpans);
        for (std::size_t i = 0; i < m_ops.size(); ++i) {
            if (bMarked && i == nBeforeMark) {
                imageCrc.Update(pChunk, nSize);
            }
            // A file's bytes that a later operation overwrites in the chunk are hashed at once,
            // after what the thread still has of the file.
            CDigestWorker* pFileDigests = fileDigests ? &*fileDigests : nullptr;
            if (pFileDigests && std::holds_alternative<FileSource>(m_ops[i].source) && OverlappedLater(i, nStart, nSize)) {
                pFileDigests->Wait();
                pFileDigests = nullptr;
            }
            if (!Apply(m_ops[i], pChunk, nStart, nSize, pFileDigests, result)) {
                return result;
            }
        }
        if (bMarked && nBeforeMark == m_ops.size()) {
            imageCrc.Update(pChunk, nSize);
        }
        if (m_bAppendChecksum) {
            checksum.Update(pChunk, nSize);
        }
        if (!sink(pChunk, nSize)) {
            result.error = RenderError::OutputWrite;
            return result;
        }
        if (imageDigest) {
            m_pDigests->Capture(nStart, pChunk, nSize);
            imageDigest->Add(m_pDigests->image, pChunk, nSize);
            imageDigest->Post();
            fileDigests->Post();
        } else if (m_pDigests) {
            m_pDigests->Take(nStart, pChunk, nSize);
        }
        if (m_progress) {
            m_progress(nStart + nSize, m_nImageLength);
        }
        if (Stopped(result)) {
            return result;
        }
    }
    if (imageDigest) {
        imageDigest->Wait();
        fileDigests->Wait();
    }
    if (bMarked) {
        result.bImageCrcValid = true;
        result.dwImageCrc = imageCrc.Value();
    }
    if (m_bAppendChecksum) {
        result.dwChecksum = checksum.Value();
        std::uint8_t abWord[4];
        for (int k = 0; k < 4; ++k) {
            abWord[k] = static_cast<std::uint8_t>(result.dwChecksum >> (8 * k));
        }
        if (!sink(abWord, sizeof abWord)) {
            result.error = RenderError::OutputWrite;
            return result;
        }
        if (m_pDigests) {
            m_pDigests->Take(m_nImageLength, abWord, sizeof abWord);
        }
    }
    // The padding follows the checksum, so the image and its checksum stay as without it.
    std::memset(pChunk, 0xFF, nBufferBytes);
    for (std::uint64_t nDone = FileLength(); nDone < nPaddedLength;) {
        const auto nSize = static_cast<std::size_t>(std::min<std::uint64_t>(nBufferBytes, nPaddedLength - nDone));
        if (!sink(pChunk, nSize)) {
            result.error = RenderError::OutputWrite;
            return result;
        }
        nDone += nSize;
        if (Stopped(result)) {
            return result;
        }
    }
    return result;
}

RenderResult CImageWriter::RenderEncoded(const Sink& sink, std::size_t nChunkBytes) const
{
    const std::unique_ptr<CImageEncoder> encoder = CImageEncoder::Make(m_form.format, m_form.dwBase, sink);
    RenderResult result =
        Render([&encoder](const std::uint8_t* pData, std::size_t nCount) { return encoder->Write(pData, nCount); },
               nChunkBytes);
    // The encoder is finished only after an error-free render. Its failure, like a failed write,
    // is reported as an output error.
    if (result.Ok() && !encoder->Finish()) {
        result.error = RenderError::OutputWrite;
    }
    return result;
}

RenderResult CImageWriter::RenderToFile(const std::string& strTarget, std::size_t nChunkBytes)
{
    CReplacingOutputFile out;
    if (!out.Create(strTarget)) {
        RenderResult result;
        result.error = RenderError::OutputCreate;
        result.strPath = strTarget;
        result.reason = out.Failure().reason;
        return result;
    }
    RenderResult result = RenderEncoded(
        [&out](const std::uint8_t* pData, std::size_t nCount) { return out.Write(pData, nCount); }, nChunkBytes);
    // Windows moves no file over one that is still open, and the target may be one of the row files.
    ReleaseFiles();
    if (result.Ok() && !out.Commit()) {
        result.error = RenderError::OutputWrite;
    }
    if (result.error == RenderError::OutputWrite) {
        result.strPath = strTarget;
        result.bNoSpace = out.Failure().bNoSpace;
        result.reason = out.Failure().reason;
    }
    return result;
}

void CImageWriter::ReleaseFiles()
{
    for (Operation& op : m_ops) {
        if (auto* pFile = std::get_if<FileSource>(&op.source)) {
            // This drops only the writer's reference. A file closes once other holders, such as
            // the build's row list, have let go as well.
            pFile->file.reset();
        }
    }
}

// The row files stay held, so this can be repeated. After a failure the vector keeps whatever was
// produced up to that point, so check the result before using the bytes.
RenderResult CImageWriter::RenderToMemory(std::vector<std::uint8_t>& bytes, std::size_t nChunkBytes) const
{
    bytes.clear();
    return RenderEncoded(
        [&bytes](const std::uint8_t* pData, std::size_t nCount) {
            bytes.insert(bytes.end(), pData, pData + nCount);
            return true;
        },
        nChunkBytes);
}

}  // namespace corva
