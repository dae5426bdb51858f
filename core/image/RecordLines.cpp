#include "core/image/RecordLines.h"

#include "core/base/MessageTexts.h"

namespace corva {

bool CRecordLines::Fill()
{
    bool bFailed = false;
    m_nStart = 0;
    m_nEnd = m_file.ReadAt(m_nPos, m_buffer.data(), m_buffer.size(), &bFailed);
    m_nPos += m_nEnd;
    return !bFailed;
}

CRecordLines::ENext CRecordLines::Next()
{
    m_line.clear();
    bool bAny = false;
    for (;;) {
        if (m_nStart == m_nEnd) {
            if (!Fill()) {
                return ENext::kReadFailed;
            }
            if (m_nEnd == 0) {
                if (!bAny) {
                    return ENext::kEnd;
                }
                break;
            }
        }
        bAny = true;
        const char c = m_buffer[m_nStart++];
        if (c == '\n') {
            break;
        }
        if (m_line.size() > m_nMaxLength) {
            ++m_nNumber;
            return ENext::kTooLong;
        }
        m_line.push_back(c);
    }
    if (!m_line.empty() && m_line.back() == '\r') {
        m_line.pop_back();
    }
    ++m_nNumber;
    return m_line.size() > m_nMaxLength ? ENext::kTooLong : ENext::kLine;
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

bool HexBytes(std::string_view text, std::uint8_t* pOut)
{
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int nHigh = HexDigit(text[i]);
        const int nLow = HexDigit(text[i + 1]);
        if (nHigh < 0 || nLow < 0) {
            return false;
        }
        *pOut++ = static_cast<std::uint8_t>(nHigh << 4 | nLow);
    }
    return text.size() % 2 == 0;
}

Message InvalidRecordLine(const std::string& strName, std::uint64_t nLine, const MessageFormat& reason)
{
    return MakeMessage(texts::kRecordsLineInvalid, strName, static_cast<unsigned long long>(nLine), reason);
}

std::optional<Message> ReadRecordLines(const CInputFile& file, const std::string& strName, std::size_t nMaxLength,
                                       const bool& bEnded, const RecordLineHandler& onLine, std::uint64_t& nLines)
{
    CRecordLines lines(file, nMaxLength);
    for (;;) {
        const CRecordLines::ENext next = lines.Next();
        nLines = lines.Number();
        if (next == CRecordLines::ENext::kReadFailed) {
            return MakeMessage(texts::kReadFailed, strName);
        }
        if (next == CRecordLines::ENext::kEnd) {
            return std::nullopt;
        }
        if (next == CRecordLines::ENext::kTooLong) {
            return InvalidRecordLine(strName, lines.Number(), texts::kReasonLineTooLong);
        }
        const std::string_view line = lines.Line();
        if (line.empty()) {
            continue;
        }
        if (bEnded) {
            return InvalidRecordLine(strName, lines.Number(), texts::kReasonAfterEnd);
        }
        if (std::optional<Message> failure = onLine(line, lines.Number())) {
            return failure;
        }
    }
}

std::optional<Message> PlaceDataRecord(const std::string& strName, std::uint64_t nLine, std::uint64_t nAddress,
                                       const std::uint8_t* pData, std::size_t nCount, const PieceSink& sink)
{
    if (nAddress + nCount > kAddressSpace) {
        return MakeMessage(texts::kRecordsPast4GiB, strName, static_cast<unsigned long long>(nLine),
                           static_cast<unsigned long long>(nAddress + nCount - 1));
    }
    return nCount > 0 ? sink(nAddress, pData, nCount, nLine) : std::nullopt;
}

}  // namespace corva
