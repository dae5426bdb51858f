#include "core/image/DecodedFile.h"

#include <algorithm>
#include <iterator>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "core/base/MessageTexts.h"
#include "core/base/Sha256.h"
#include "core/files/OsFile.h"
#include "core/files/ScratchFile.h"
#include "core/image/ElfReader.h"
#include "core/image/IntelHexReader.h"
#include "core/image/SRecordReader.h"

namespace corva {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{256} << 10;

std::optional<Message> ReadPieces(RowFileFormat format, const CInputFile& source, const std::string& strName,
                                  const PieceSink& sink)
{
    switch (format) {
    case RowFileFormat::IntelHex:
        return ReadIntelHex(source, strName, sink);
    case RowFileFormat::SRecord:
        return ReadSRecords(source, strName, sink);
    case RowFileFormat::Elf:
        return ReadElf(source, strName, sink);
    case RowFileFormat::Raw:
        break;
    }
    return std::nullopt;
}

// The address runs given so far, [start, end), touching runs joined: one run for a file that
// gives its bytes in order without gaps.
class CAddressRuns {
public:
    // False when the run shares an address with one given before; *pFirst, *pLast are then the
    // shared addresses' first and last.
    bool Add(std::uint64_t nStart, std::uint64_t nEnd, std::uint64_t* pFirst, std::uint64_t* pLast)
    {
        auto next = m_runs.upper_bound(nStart);
        if (next != m_runs.begin()) {
            const auto before = std::prev(next);
            if (before->second > nStart) {
                *pFirst = nStart;
                *pLast = std::min(before->second, nEnd) - 1;
                return false;
            }
        }
        if (next != m_runs.end() && next->first < nEnd) {
            *pFirst = next->first;
            *pLast = std::min(next->second, nEnd) - 1;
            return false;
        }
        if (next != m_runs.begin() && std::prev(next)->second == nStart) {
            nStart = std::prev(next)->first;
            m_runs.erase(std::prev(next));
        }
        if (next != m_runs.end() && next->first == nEnd) {
            nEnd = next->second;
            m_runs.erase(next);
        }
        m_runs.emplace(nStart, nEnd);
        return true;
    }
    const std::map<std::uint64_t, std::uint64_t>& Runs() const { return m_runs; }

private:
    std::map<std::uint64_t, std::uint64_t> m_runs;
};

// Writes that continue one another go to the scratch file as one.
class CGatheredWrites {
public:
    explicit CGatheredWrites(CScratchFile& scratch) : m_scratch(scratch) { m_buffer.reserve(kChunkBytes); }
    bool Write(std::uint64_t nPos, const std::uint8_t* pData, std::size_t nCount)
    {
        if (!m_buffer.empty() && (nPos != m_nPos + m_buffer.size() || m_buffer.size() + nCount > kChunkBytes) && !Flush()) {
            return false;
        }
        if (m_buffer.empty()) {
            m_nPos = nPos;
        }
        if (nCount >= kChunkBytes) {
            return m_scratch.WriteAt(nPos, pData, nCount);
        }
        m_buffer.insert(m_buffer.end(), pData, pData + nCount);
        return true;
    }
    bool Flush()
    {
        const bool bOk = m_buffer.empty() || m_scratch.WriteAt(m_nPos, m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return bOk;
    }

private:
    CScratchFile& m_scratch;
    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_nPos = 0;
};

std::optional<std::string> SourceDigest(const CInputFile& source)
{
    CSha256 sha;
    std::vector<std::uint8_t> buffer(kChunkBytes);
    for (std::uint64_t nPos = 0;;) {
        bool bFailed = false;
        const std::size_t nRead = source.ReadAt(nPos, buffer.data(), buffer.size(), &bFailed);
        if (bFailed) {
            return std::nullopt;
        }
        if (nRead == 0) {
            break;
        }
        sha.Update(buffer.data(), nRead);
        nPos += nRead;
    }
    return HexText(sha.Final());
}

// The rows decoded lately, so that the build reads the bytes decoded when the row was loaded
// rather than decoding it again. A row is the same while its file is the same file, of the same
// length, last written at the same time and with the same digest.
class CDecodedRows {
public:
    struct Key {
        std::string strPath;
        os::SFileIdentity identity;
        std::uint64_t nLength;
        std::int64_t nTicks;
        bool operator==(const Key&) const = default;
    };
    static CDecodedRows& Instance()
    {
        static CDecodedRows rows;
        return rows;
    }
    static std::optional<Key> KeyOf(const std::string& strPath, const CInputFile& file)
    {
        const std::optional<os::SFileIdentity> identity = file.Identity();
        const std::optional<std::int64_t> ticks = LastWriteTicks(strPath);
        if (!identity || !ticks) {
            return std::nullopt;
        }
        return Key{strPath, *identity, file.GetLength(), *ticks};
    }
    // A reader of the bytes kept for the key, sharing their file.
    bool Find(const Key& key, CInputFile& bytes, std::string& strSourceSha256) const
    {
        const std::lock_guard lock(m_mutex);
        for (const auto& [kept, row] : m_rows) {
            if (kept == key) {
                bytes = row.bytes.Slice(0, row.bytes.GetLength());
                strSourceSha256 = row.strSourceSha256;
                return bytes.IsOpen();
            }
        }
        return false;
    }
    void Keep(const Key& key, const DecodedFile& decoded)
    {
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_rows, [&](const auto& kept) { return kept.first.strPath == key.strPath; });
        // The window's eight rows, and a build's.
        if (m_rows.size() == 8) {
            m_rows.pop_front();
        }
        DecodedFile copy;
        copy.bytes = decoded.bytes.Slice(0, decoded.bytes.GetLength());
        copy.nBase = decoded.nBase;
        copy.strSourceSha256 = decoded.strSourceSha256;
        m_rows.emplace_back(key, std::move(copy));
    }

private:
    mutable std::mutex m_mutex;
    std::deque<std::pair<Key, DecodedFile>> m_rows;
};

}  // namespace

std::optional<Message> DecodeFile(RowFileFormat format, const CInputFile& source, const std::string& strName, DecodedFile& out,
                                  std::uint64_t nMaxLength)
{
    CAddressRuns runs;
    const PieceSink collect = [&](std::uint64_t nAddress, const std::uint8_t*, std::size_t nCount,
                                  std::uint64_t nLine) -> std::optional<Message> {
        std::uint64_t nFirst = 0;
        std::uint64_t nLast = 0;
        if (!runs.Add(nAddress, nAddress + nCount, &nFirst, &nLast)) {
            return MakeMessage(texts::kRecordsOverlap, strName, static_cast<unsigned long long>(nLine),
                               static_cast<unsigned long long>(nFirst), static_cast<unsigned long long>(nLast));
        }
        return std::nullopt;
    };
    if (std::optional<Message> failure = ReadPieces(format, source, strName, collect)) {
        return failure;
    }
    if (runs.Runs().empty()) {
        return MakeMessage(texts::kRecordsNoBytes, strName);
    }
    const std::uint64_t nBase = runs.Runs().begin()->first;
    const std::uint64_t nEnd = runs.Runs().rbegin()->second;
    if (nEnd - nBase > nMaxLength) {
        return MakeMessage(texts::kRecordsTooWide, strName, static_cast<unsigned long long>(nBase),
                           static_cast<unsigned long long>(nEnd));
    }
    const std::optional<std::string> digest = SourceDigest(source);
    if (!digest) {
        return MakeMessage(texts::kReadFailed, strName);
    }

    CScratchFile scratch;
    const auto WriteFailed = [&] { return MakeMessage(texts::kRecordsWriteFailed, strName, os::LastFailure().strReason); };
    if (!scratch.Create()) {
        return WriteFailed();
    }
    CGatheredWrites writes(scratch);
    const std::vector<std::uint8_t> fill(kChunkBytes, 0xFF);
    std::uint64_t nGapStart = nBase;
    for (const auto& [nStart, nRunEnd] : runs.Runs()) {
        for (std::uint64_t nPos = nGapStart; nPos < nStart;) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(fill.size(), nStart - nPos));
            if (!scratch.WriteAt(nPos - nBase, fill.data(), n)) {
                return WriteFailed();
            }
            nPos += n;
        }
        nGapStart = nRunEnd;
    }
    bool bWriteFailed = false;
    const PieceSink place = [&](std::uint64_t nAddress, const std::uint8_t* pData, std::size_t nCount,
                                std::uint64_t) -> std::optional<Message> {
        if (!writes.Write(nAddress - nBase, pData, nCount)) {
            bWriteFailed = true;
            return WriteFailed();
        }
        return std::nullopt;
    };
    if (std::optional<Message> failure = ReadPieces(format, source, strName, place)) {
        return failure;
    }
    if (bWriteFailed || !writes.Flush()) {
        return WriteFailed();
    }
    CInputFile bytes;
    if (!scratch.HandOver(bytes) || bytes.GetLength() != nEnd - nBase) {
        return WriteFailed();
    }
    out.bytes = std::move(bytes);
    out.nBase = nBase;
    out.strSourceSha256 = *digest;
    return std::nullopt;
}

std::optional<Message> DecodeRowFile(const std::string& strPath, CInputFile& file, std::string* pSourceSha256)
{
    const RowFileFormat format = RowFileFormatOfName(strPath);
    if (format == RowFileFormat::Raw) {
        return std::nullopt;
    }
    const std::optional<CDecodedRows::Key> key = CDecodedRows::KeyOf(strPath, file);
    CInputFile kept;
    std::string strSourceSha256;
    // A file's time may be as coarse as the system's clock tick, so a file written again within it
    // looks the same to the key: the bytes kept are taken only for a source of the same digest,
    // which costs a read of it, far less than decoding it again.
    if (key && CDecodedRows::Instance().Find(*key, kept, strSourceSha256) && SourceDigest(file) == strSourceSha256) {
        file = std::move(kept);
    } else {
        DecodedFile decoded;
        if (std::optional<Message> failure = DecodeFile(format, file, strPath, decoded)) {
            file.Close();
            return failure;
        }
        if (key) {
            CDecodedRows::Instance().Keep(*key, decoded);
        }
        file = std::move(decoded.bytes);
        strSourceSha256 = decoded.strSourceSha256;
    }
    if (pSourceSha256) {
        *pSourceSha256 = strSourceSha256;
    }
    return std::nullopt;
}

}  // namespace corva
