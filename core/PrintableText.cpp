#include "core/PrintableText.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace corva {

namespace {

// The length of the valid UTF-8 sequence that starts the text, 0 when it starts with no such
// sequence (a stray continuation byte, an overlong form, a surrogate, a code point past U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view strText)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(strText[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t nLength = 0;
    std::uint8_t minSecond = 0x80;
    std::uint8_t maxSecond = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        nLength = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        nLength = 3;
        minSecond = lead == 0xE0 ? 0xA0 : 0x80;
        maxSecond = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        nLength = 4;
        minSecond = lead == 0xF0 ? 0x90 : 0x80;
        maxSecond = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (strText.size() < nLength || byte(1) < minSecond || byte(1) > maxSecond) {
        return 0;
    }
    for (std::size_t i = 2; i < nLength; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return nLength;
}

// The JSON output's form of a control character: the short escapes where JSON has one.
void AppendControl(std::string& strOut, std::uint32_t nCodePoint)
{
    switch (nCodePoint) {
    case '\b':
        strOut += "\\b";
        return;
    case '\t':
        strOut += "\\t";
        return;
    case '\n':
        strOut += "\\n";
        return;
    case '\f':
        strOut += "\\f";
        return;
    case '\r':
        strOut += "\\r";
        return;
    default:
        break;
    }
    char szEscape[8];
    std::snprintf(szEscape, sizeof szEscape, "\\u%04x", static_cast<unsigned>(nCodePoint));
    strOut += szEscape;
}

// C0, DEL and C1: a terminal acts on each of them, even inside a file name.
std::optional<std::uint32_t> ControlCodePoint(std::string_view strSequence)
{
    const auto lead = static_cast<std::uint8_t>(strSequence[0]);
    if (strSequence.size() == 1 && (lead < 0x20 || lead == 0x7F)) {
        return lead;
    }
    if (strSequence.size() == 2 && lead == 0xC2 && static_cast<std::uint8_t>(strSequence[1]) <= 0x9F) {
        return static_cast<std::uint8_t>(strSequence[1]);
    }
    return std::nullopt;
}

}  // namespace

std::string PrintableText(std::string_view strText, Controls controls)
{
    std::string strOut;
    strOut.reserve(strText.size());
    while (!strText.empty()) {
        const std::size_t nLength = Utf8SequenceLength(strText);
        if (nLength == 0) {
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "\\x%02x", static_cast<unsigned>(static_cast<std::uint8_t>(strText[0])));
            strOut += szEscape;
            strText.remove_prefix(1);
            continue;
        }
        const std::string_view strSequence = strText.substr(0, nLength);
        const std::optional<std::uint32_t> control = ControlCodePoint(strSequence);
        if (control && controls == Controls::Escaped) {
            AppendControl(strOut, *control);
        } else {
            strOut += strSequence;
        }
        strText.remove_prefix(nLength);
    }
    return strOut;
}

bool IsUtf8(std::string_view strText)
{
    while (!strText.empty()) {
        const std::size_t nLength = Utf8SequenceLength(strText);
        if (nLength == 0) {
            return false;
        }
        strText.remove_prefix(nLength);
    }
    return true;
}

}  // namespace corva
