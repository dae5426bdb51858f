#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/files/FileIo.h"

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

// The value of the hex digits at the text's start, two a byte, into pOut; false when any of them
// is not a hex digit.
bool HexBytes(std::string_view text, std::uint8_t* pOut);

}  // namespace corva
