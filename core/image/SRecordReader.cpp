#include "core/image/SRecordReader.h"

#include <array>
#include <cstdint>

#include "core/base/MessageTexts.h"
#include "core/image/RecordLines.h"

namespace corva {

namespace {

// 'S', the type, and the hex digits of a count byte and the 255 bytes it counts.
constexpr std::size_t kLongestLine = 2 + 2 * (1 + 255);

// The address bytes of each record type S0..S9; 0 for the reserved S4.
constexpr std::array<std::size_t, 10> kAddressBytes = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

}  // namespace

std::optional<Message> ReadSRecords(const CInputFile& file, const std::string& strName, const PieceSink& sink)
{
    bool bEnded = false;
    std::uint64_t nDataRecords = 0;
    std::array<std::uint8_t, 256> abRecord{};
    std::uint64_t nLines = 0;
    const auto OnLine = [&](std::string_view line, std::uint64_t nLine) -> std::optional<Message> {
        const auto Invalid = [&](const MessageFormat& reason) { return InvalidRecordLine(strName, nLine, reason); };
        if (line[0] != 'S') {
            return Invalid(texts::kReasonNoS);
        }
        if (line.size() < 2 || line[1] < '0' || line[1] > '9' || line[1] == '4') {
            return Invalid(texts::kReasonUnknownType);
        }
        const int nType = line[1] - '0';
        const std::string_view digits = line.substr(2);
        if (!HexBytes(digits, abRecord.data())) {
            return Invalid(digits.size() % 2 != 0 ? texts::kReasonLengthMismatch : texts::kReasonNotHexDigits);
        }
        const std::size_t nBytes = digits.size() / 2;
        const std::size_t nAddressBytes = kAddressBytes[static_cast<std::size_t>(nType)];
        if (nBytes < 2 || abRecord[0] != nBytes - 1 || nBytes < 2 + nAddressBytes) {
            return Invalid(texts::kReasonLengthMismatch);
        }
        unsigned nSum = 0;
        for (std::size_t i = 0; i + 1 < nBytes; ++i) {
            nSum += abRecord[i];
        }
        const unsigned nExpected = ~nSum & 0xFF;
        if (abRecord[nBytes - 1] != nExpected) {
            return MakeMessage(texts::kRecordsChecksum, strName, static_cast<unsigned long long>(nLine),
                               static_cast<unsigned>(abRecord[nBytes - 1]), nExpected);
        }
        std::uint64_t nAddress = 0;
        for (std::size_t i = 0; i < nAddressBytes; ++i) {
            nAddress = nAddress << 8 | abRecord[1 + i];
        }
        const std::uint8_t* pData = abRecord.data() + 1 + nAddressBytes;
        const std::size_t nCount = nBytes - 2 - nAddressBytes;
        switch (nType) {
        case 1:
        case 2:
        case 3:
            ++nDataRecords;
            if (std::optional<Message> failure = PlaceDataRecord(strName, nLine, nAddress, pData, nCount, sink)) {
                return failure;
            }
            break;
        case 5:
        case 6:
            if (nCount != 0) {
                return Invalid(texts::kReasonAddressRecordLength);
            }
            // Some writers let the count wrap past its field's width.
            if (nAddress != (nDataRecords & ((std::uint64_t{1} << (8 * nAddressBytes)) - 1))) {
                return Invalid(texts::kReasonRecordCount);
            }
            break;
        case 7:
        case 8:
        case 9:
            if (nCount != 0) {
                return Invalid(texts::kReasonAddressRecordLength);
            }
            bEnded = true;
            break;
        default:  // S0, the header, says nothing about the bytes
            break;
        }
        return std::nullopt;
    };
    if (std::optional<Message> failure = ReadRecordLines(file, strName, kLongestLine, bEnded, OnLine, nLines)) {
        return failure;
    }
    return std::nullopt;
}

}  // namespace corva
