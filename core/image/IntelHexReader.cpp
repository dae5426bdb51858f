#include "core/image/IntelHexReader.h"

#include <array>
#include <cstdint>

#include "core/base/MessageTexts.h"
#include "core/image/RecordLines.h"

namespace corva {

namespace {

// ':' and the hex digits of a count byte, two address bytes, a type, 255 data bytes and a checksum.
constexpr std::size_t kLongestLine = 1 + 2 * (1 + 2 + 1 + 255 + 1);

enum : std::uint8_t { kData = 0, kEnd = 1, kSegmentBase = 2, kSegmentStart = 3, kLinearBase = 4, kLinearStart = 5 };

}  // namespace

std::optional<Message> ReadIntelHex(const CInputFile& file, const std::string& strName, const PieceSink& sink)
{
    std::uint64_t nBase = 0;
    bool bEnded = false;
    std::array<std::uint8_t, 260> abRecord{};
    std::uint64_t nLines = 0;
    const auto OnLine = [&](std::string_view line, std::uint64_t nLine) -> std::optional<Message> {
        const auto Invalid = [&](const MessageFormat& reason) { return InvalidRecordLine(strName, nLine, reason); };
        if (line[0] != ':') {
            return Invalid(texts::kReasonNoColon);
        }
        const std::string_view digits = line.substr(1);
        if (!HexBytes(digits, abRecord.data())) {
            return Invalid(digits.size() % 2 != 0 ? texts::kReasonLengthMismatch : texts::kReasonNotHexDigits);
        }
        const std::size_t nBytes = digits.size() / 2;
        const std::size_t nCount = abRecord[0];
        if (nBytes < 5 || nBytes != nCount + 5) {
            return Invalid(texts::kReasonLengthMismatch);
        }
        unsigned nSum = 0;
        for (std::size_t i = 0; i + 1 < nBytes; ++i) {
            nSum += abRecord[i];
        }
        const unsigned nExpected = (0x100 - (nSum & 0xFF)) & 0xFF;
        if (abRecord[nBytes - 1] != nExpected) {
            return MakeMessage(texts::kRecordsChecksum, strName, static_cast<unsigned long long>(nLine),
                               static_cast<unsigned>(abRecord[nBytes - 1]), nExpected);
        }
        const std::uint32_t dwOffset = static_cast<std::uint32_t>(abRecord[1]) << 8 | abRecord[2];
        const std::uint8_t* pData = abRecord.data() + 4;
        const auto Word16 = [pData] { return static_cast<std::uint64_t>(pData[0]) << 8 | pData[1]; };
        switch (abRecord[3]) {
        case kData: {
            if (dwOffset + nCount > 0x10000) {
                return Invalid(texts::kReasonCrosses64KiB);
            }
            const std::uint64_t nAddress = nBase + dwOffset;
            if (std::optional<Message> failure = PlaceDataRecord(strName, nLine, nAddress, pData, nCount, sink)) {
                return failure;
            }
            break;
        }
        case kEnd:
            if (nCount != 0) {
                return Invalid(texts::kReasonAddressRecordLength);
            }
            bEnded = true;
            break;
        case kSegmentBase:
        case kLinearBase:
            if (nCount != 2) {
                return Invalid(texts::kReasonAddressRecordLength);
            }
            nBase = abRecord[3] == kSegmentBase ? Word16() << 4 : Word16() << 16;
            break;
        case kSegmentStart:
        case kLinearStart:
            if (nCount != 4) {
                return Invalid(texts::kReasonAddressRecordLength);
            }
            break;
        default:
            return Invalid(texts::kReasonUnknownType);
        }
        return std::nullopt;
    };
    if (std::optional<Message> failure = ReadRecordLines(file, strName, kLongestLine, bEnded, OnLine, nLines)) {
        return failure;
    }
    if (!bEnded) {
        return MakeMessage(texts::kRecordsNoEnd, strName, static_cast<unsigned long long>(nLines));
    }
    return std::nullopt;
}

}  // namespace corva
