#include "core/image/ElfReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/base/MessageTexts.h"

namespace corva {

namespace {

constexpr std::uint32_t kLoadSegment = 1;     // PT_LOAD
constexpr std::uint32_t kNoBitsSection = 8;   // SHT_NOBITS: room in memory, nothing in the file
constexpr std::uint64_t kAllocatedFlag = 2;   // SHF_ALLOC

// Where the fields of the headers lie, and how wide they are, in each class.
struct ElfLayout {
    std::size_t nHeaderSize, nPhOff, nShOff, nPhEntSize, nPhNum, nShEntSize, nShNum;
    std::size_t nWord;  // an address or offset
    std::size_t nPhSize, nPType, nPOffset, nPPaddr, nPFilesz;
    std::size_t nShSize, nShType, nShFlags, nShAddr, nShOffset, nShSizeField;
};
constexpr ElfLayout kElf32 = {52, 28, 32, 42, 44, 46, 48, 4, 32, 0, 4, 12, 16, 40, 4, 8, 12, 16, 20};
constexpr ElfLayout kElf64 = {64, 32, 40, 54, 56, 58, 60, 8, 56, 0, 8, 24, 32, 64, 4, 8, 16, 24, 32};

// A run of the file's bytes and where it is loaded.
struct LoadedPiece {
    std::uint64_t nAddress;
    std::uint64_t nOffset;
    std::uint64_t nSize;
    unsigned nIndex;  // the section's, or the segment's where there are no sections
};

class CElfFile {
public:
    CElfFile(const CInputFile& file, bool bBigEndian) : m_file(file), m_nLength(file.GetLength()), m_bBigEndian(bBigEndian) {}
    std::uint64_t Length() const { return m_nLength; }
    bool Holds(std::uint64_t nOffset, std::uint64_t nSize) const { return nOffset <= m_nLength && nSize <= m_nLength - nOffset; }
    // The unsigned field of nWidth bytes at nPos, which Holds has already vouched for.
    std::uint64_t Field(std::uint64_t nPos, std::size_t nWidth) const
    {
        std::array<std::uint8_t, 8> ab{};
        m_file.ReadAt(nPos, ab.data(), nWidth);
        std::uint64_t n = 0;
        for (std::size_t i = 0; i < nWidth; ++i) {
            n |= static_cast<std::uint64_t>(ab[m_bBigEndian ? nWidth - 1 - i : i]) << (8 * i);
        }
        return n;
    }

private:
    const CInputFile& m_file;
    std::uint64_t m_nLength;
    bool m_bBigEndian;
};

}  // namespace

std::optional<Message> ReadElf(const CInputFile& file, const std::string& strName, const PieceSink& sink)
{
    const std::uint64_t nLength = file.GetLength();
    const auto Truncated = [&](const Message& part) {
        return MakeMessage(texts::kElfTruncated, strName, part, static_cast<unsigned long long>(nLength));
    };
    const auto Invalid = [&](const Message& part, const MessageFormat& reason) {
        return MakeMessage(texts::kElfInvalid, strName, part, reason);
    };
    const Message header = MakeMessage(texts::kElfHeaderPart);
    std::array<std::uint8_t, 16> abIdent{};
    if (file.ReadAt(0, abIdent.data(), abIdent.size()) < abIdent.size()) {
        return abIdent[0] == 0x7F && abIdent[1] == 'E' ? Truncated(header) : Invalid(header, texts::kReasonNotElf);
    }
    if (abIdent[0] != 0x7F || abIdent[1] != 'E' || abIdent[2] != 'L' || abIdent[3] != 'F') {
        return Invalid(header, texts::kReasonNotElf);
    }
    if (abIdent[4] != 1 && abIdent[4] != 2) {
        return Invalid(header, texts::kReasonElfClass);
    }
    if (abIdent[5] != 1 && abIdent[5] != 2) {
        return Invalid(header, texts::kReasonElfByteOrder);
    }
    if (abIdent[6] != 1) {
        return Invalid(header, texts::kReasonElfVersion);
    }
    const ElfLayout& layout = abIdent[4] == 1 ? kElf32 : kElf64;
    const CElfFile elf(file, abIdent[5] == 2);
    if (!elf.Holds(0, layout.nHeaderSize)) {
        return Truncated(header);
    }
    const std::uint64_t nPhOff = elf.Field(layout.nPhOff, layout.nWord);
    const std::uint64_t nShOff = elf.Field(layout.nShOff, layout.nWord);
    const std::uint64_t nPhEntSize = elf.Field(layout.nPhEntSize, 2);
    const std::uint64_t nPhNum = elf.Field(layout.nPhNum, 2);
    const std::uint64_t nShEntSize = elf.Field(layout.nShEntSize, 2);
    std::uint64_t nShNum = elf.Field(layout.nShNum, 2);
    if ((nPhNum > 0 && nPhEntSize != layout.nPhSize) || (nShOff != 0 && nShEntSize != layout.nShSize)) {
        return Invalid(header, texts::kReasonElfEntrySize);
    }

    struct Segment {
        std::uint64_t nOffset, nPaddr, nFilesz;
    };
    std::vector<Segment> segments;
    for (unsigned i = 0; i < nPhNum; ++i) {
        const std::uint64_t nAt = nPhOff + i * nPhEntSize;
        if (nPhOff > nLength || !elf.Holds(nAt, nPhEntSize)) {
            return Truncated(MakeMessage(texts::kElfProgramHeader, i));
        }
        if (elf.Field(nAt + layout.nPType, 4) != kLoadSegment) {
            continue;
        }
        const Segment segment{elf.Field(nAt + layout.nPOffset, layout.nWord), elf.Field(nAt + layout.nPPaddr, layout.nWord),
                              elf.Field(nAt + layout.nPFilesz, layout.nWord)};
        if (!elf.Holds(segment.nOffset, segment.nFilesz)) {
            return Truncated(MakeMessage(texts::kElfProgramHeader, i));
        }
        segments.push_back(segment);
    }

    std::vector<LoadedPiece> pieces;
    if (nShOff != 0) {
        if (!elf.Holds(nShOff, nShEntSize)) {
            return Truncated(MakeMessage(texts::kElfSectionHeader, 0U));
        }
        // Past 0xFF00 sections the count is kept in the first section header's size.
        if (nShNum == 0) {
            nShNum = elf.Field(nShOff + layout.nShSizeField, layout.nWord);
            if (nShNum > (nLength - nShOff) / nShEntSize) {
                return Invalid(MakeMessage(texts::kElfSectionHeader, 0U), texts::kReasonElfSectionCount);
            }
        }
        for (unsigned i = 0; i < nShNum; ++i) {
            const std::uint64_t nAt = nShOff + static_cast<std::uint64_t>(i) * nShEntSize;
            if (!elf.Holds(nAt, nShEntSize)) {
                return Truncated(MakeMessage(texts::kElfSectionHeader, i));
            }
            const std::uint64_t nSize = elf.Field(nAt + layout.nShSizeField, layout.nWord);
            if ((elf.Field(nAt + layout.nShFlags, layout.nWord) & kAllocatedFlag) == 0 ||
                elf.Field(nAt + layout.nShType, 4) == kNoBitsSection || nSize == 0) {
                continue;
            }
            const std::uint64_t nOffset = elf.Field(nAt + layout.nShOffset, layout.nWord);
            if (!elf.Holds(nOffset, nSize)) {
                return Truncated(MakeMessage(texts::kElfSectionContents, i));
            }
            std::uint64_t nAddress = elf.Field(nAt + layout.nShAddr, layout.nWord);
            for (const Segment& segment : segments) {
                if (nOffset >= segment.nOffset && nOffset - segment.nOffset + nSize <= segment.nFilesz) {
                    nAddress = segment.nPaddr + (nOffset - segment.nOffset);
                    break;
                }
            }
            pieces.push_back({nAddress, nOffset, nSize, i});
        }
    } else {
        for (unsigned i = 0; i < segments.size(); ++i) {
            if (segments[i].nFilesz > 0) {
                pieces.push_back({segments[i].nPaddr, segments[i].nOffset, segments[i].nFilesz, i});
            }
        }
    }

    for (const LoadedPiece& piece : pieces) {
        if (piece.nAddress >= kAddressSpace || piece.nSize > kAddressSpace - piece.nAddress) {
            return MakeMessage(texts::kElfPast4GiB, strName, piece.nIndex,
                               static_cast<unsigned long long>(piece.nAddress + piece.nSize - 1));
        }
    }
    std::sort(pieces.begin(), pieces.end(), [](const LoadedPiece& a, const LoadedPiece& b) { return a.nAddress < b.nAddress; });
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i].nAddress < pieces[i - 1].nAddress + pieces[i - 1].nSize) {
            return MakeMessage(texts::kElfOverlap, strName, pieces[i].nIndex, static_cast<unsigned long long>(pieces[i].nAddress),
                               static_cast<unsigned long long>(pieces[i].nAddress + pieces[i].nSize - 1), pieces[i - 1].nIndex);
        }
    }
    std::vector<std::uint8_t> buffer(std::size_t{64} << 10);
    for (const LoadedPiece& piece : pieces) {
        for (std::uint64_t nDone = 0; nDone < piece.nSize;) {
            const auto nWant = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), piece.nSize - nDone));
            bool bFailed = false;
            if (file.ReadAt(piece.nOffset + nDone, buffer.data(), nWant, &bFailed) != nWant || bFailed) {
                return MakeMessage(texts::kReadFailed, strName);
            }
            if (std::optional<Message> failure = sink(piece.nAddress + nDone, buffer.data(), nWant, 0)) {
                return failure;
            }
            nDone += nWant;
        }
    }
    return std::nullopt;
}

}  // namespace corva
