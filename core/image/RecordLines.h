#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Message.h"
#include "core/files/FileIo.h"
#include "core/image/AddressPieces.h"

namespace corva {

// The lines of a text file of address records, read front to back in large pieces. A line ends at
// LF; a CR before it is dropped. No line is held longer than nMaxLength characters: a longer one
// is reported as such, so a file without line ends costs no more memory than a record does.
class CRecordLines {
public:
    CRecordLines(const CInputFile& file, std::size_t nMaxLength) : m_file(file), m_nMaxLength(nMaxLength) {}

    enum class ENext { kLine, kTooLong, kEnd, kReadFailed };
    ENext Next();
    std::string_view Line() const { return {m_line.data(), m_line.size()}; }
    // The line just read, counted from 1.
    std::uint64_t Number() const { return m_nNumber; }

private:
    bool Fill();

    const CInputFile& m_file;
    std::size_t m_nMaxLength;
    std::vector<char> m_buffer = std::vector<char>(std::size_t{64} << 10);
    std::size_t m_nStart = 0;
    std::size_t m_nEnd = 0;
    std::uint64_t m_nPos = 0;
    std::vector<char> m_line;
    std::uint64_t m_nNumber = 0;
};

// Hands each non-empty line of a file of address records to onLine with its number, until onLine
// gives a message or the file ends. A failed read, a line longer than nMaxLength and a line after
// the end record (bEnded, which onLine sets) end it with their own message. nLines is the number
// of the last line read.
using RecordLineHandler = std::function<std::optional<Message>(std::string_view line, std::uint64_t nLine)>;
std::optional<Message> ReadRecordLines(const CInputFile& file, const std::string& strName, std::size_t nMaxLength,
                                       const bool& bEnded, const RecordLineHandler& onLine, std::uint64_t& nLines);

// Line nLine of the file strName is not a record, for the reason given.
Message InvalidRecordLine(const std::string& strName, std::uint64_t nLine, const MessageFormat& reason);

// A data record's bytes, line nLine of strName, to the sink; an error when they reach past the
// 32-bit address space.
std::optional<Message> PlaceDataRecord(const std::string& strName, std::uint64_t nLine, std::uint64_t nAddress,
                                       const std::uint8_t* pData, std::size_t nCount, const PieceSink& sink);

// The value of the hex digits at the text's start, two a byte, into pOut; false when any of them
// is not a hex digit.
bool HexBytes(std::string_view text, std::uint8_t* pOut);

}  // namespace corva
