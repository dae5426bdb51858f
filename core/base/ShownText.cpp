/*
 * Checks text for well-formed UTF-8 and makes it fit to quote in a message. Utf8SequenceLength
 * judges one sequence at a time, and the other two functions walk a string by the lengths it
 * returns, with 0 marking a byte that belongs to no valid sequence.
 */
#include "core/base/ShownText.h"

#include "core/base/NumberText.h"

namespace corva {

namespace {

bool InRange(unsigned char c, unsigned nLow, unsigned nHigh)
{
    return c >= nLow && c <= nHigh;
}

// The escape of a control character, C0, DEL and C1 alike (C1 ones arrive as two bytes).
std::string ControlEscape(unsigned nCodePoint)
{
    switch (nCodePoint) {
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return FormatText("\\u%04x", nCodePoint);
    }
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view str)
{
    if (str.empty()) {
        return 0;
    }
    const unsigned char c0 = static_cast<unsigned char>(str[0]);
    if (c0 < 0x80) {
        return 1;
    }
    // The range the second byte may take after each lead byte, as RFC 3629 gives it.
    std::size_t nLength = 0;
    unsigned nLow = 0x80;
    unsigned nHigh = 0xBF;
    // Lead bytes 0xC0 and 0xC1 are left out because they could only begin overlong forms.
    if (InRange(c0, 0xC2, 0xDF)) {
        nLength = 2;
    } else if (InRange(c0, 0xE0, 0xEF)) {
        nLength = 3;
        // The narrowed second byte shuts out overlong forms after 0xE0 and 0xF0, surrogates
        // (U+D800 to U+DFFF) after 0xED, and code points past U+10FFFF after 0xF4.
        nLow = c0 == 0xE0 ? 0xA0 : 0x80;
        nHigh = c0 == 0xED ? 0x9F : 0xBF;
    } else if (InRange(c0, 0xF0, 0xF4)) {
        nLength = 4;
        nLow = c0 == 0xF0 ? 0x90 : 0x80;
        nHigh = c0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size is tested first, so a cut sequence returns 0 before a byte past the end is read.
    if (str.size() < nLength || !InRange(static_cast<unsigned char>(str[1]), nLow, nHigh)) {
        return 0;
    }
    for (std::size_t i = 2; i < nLength; ++i) {
        if (!InRange(static_cast<unsigned char>(str[i]), 0x80, 0xBF)) {
            return 0;
        }
    }
    return nLength;
}

std::size_t FirstNonUtf8Byte(std::string_view str)
{
    for (std::size_t i = 0; i < str.size();) {
        const std::size_t nLength = Utf8SequenceLength(str.substr(i));
        if (nLength == 0) {
            return i;
        }
        i += nLength;
    }
    return std::string_view::npos;
}

std::string ShownText(std::string_view str, ControlChars controls)
{
    std::string strShown;
    strShown.reserve(str.size());
    for (std::size_t i = 0; i < str.size();) {
        const std::size_t nLength = Utf8SequenceLength(str.substr(i));
        const unsigned char c0 = static_cast<unsigned char>(str[i]);
        if (nLength == 0) {
            // Bad bytes are escaped in both modes, one at a time, so reading resumes at the very
            // next byte: E4 BD 41 shows as "\xe4\xbdA".
            strShown += FormatText("\\x%02x", static_cast<unsigned>(c0));
            ++i;
            continue;
        }
        if (controls == ControlChars::Kept) {
            strShown.append(str.substr(i, nLength));
        } else if (c0 < 0x20 || c0 == 0x7F) {
            strShown += ControlEscape(c0);
        } else if (c0 == 0xC2 && static_cast<unsigned char>(str[i + 1]) < 0xA0) {
            // U+0080 to U+009F: terminals act on some of them as on escape sequences.
            strShown += ControlEscape(static_cast<unsigned char>(str[i + 1]));
        } else {
            strShown.append(str.substr(i, nLength));
        }
        i += nLength;
    }
    return strShown;
}

}  // namespace corva
