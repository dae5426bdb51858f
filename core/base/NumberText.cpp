/*
 * Converts between field texts and numbers, and formats messages in printf style. Neither parser
 * reports failure: text that cannot be read becomes 0 or zero digits, so callers cannot tell it
 * from a real zero. The hexadecimal formatters rest on FormatText, and ParseHexText reads back
 * both of their forms.
 */
#include "core/base/NumberText.h"

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <vector>

namespace corva {

namespace {

int HexDigitValue(unsigned char ch)
{
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    return 0;
}

}  // namespace

std::uint32_t ParseHexText(std::string_view strText)
{
    if (strText.size() < 2) {
        return 0;
    }
    const std::string_view strDigits = strText.substr(2);
    std::uint32_t dwValue = 0;
    // Positions 8 and beyond are multiples of 16^8, which vanish modulo 2^32.
    const std::size_t nCount = strDigits.size() < 8 ? strDigits.size() : 8;
    // Only the last eight characters count. The shifted form has 19 characters, 17 after the skip,
    // so nFirst is 9 and the loop starts just behind the "0x".
    const std::size_t nFirst = strDigits.size() - nCount;
    for (std::size_t i = nFirst; i < strDigits.size(); ++i) {
        dwValue = (dwValue << 4) | static_cast<std::uint32_t>(HexDigitValue(static_cast<unsigned char>(strDigits[i])));
    }
    return dwValue;
}

std::string FormatHexText(std::uint32_t dwValue)
{
    return FormatText("0x%08X", static_cast<unsigned>(dwValue));
}

std::string FormatHexTextShifted(std::uint32_t dwValue)
{
    return "         " + FormatHexText(dwValue);
}

int ParseDecimalText(std::string_view strText)
{
    std::size_t i = 0;
    while (i < strText.size() && (strText[i] == ' ' || strText[i] == '\t')) {
        ++i;
    }
    bool bNegative = false;
    if (i < strText.size() && (strText[i] == '-' || strText[i] == '+')) {
        bNegative = strText[i] == '-';
        ++i;
    }
    const std::size_t nDigitsStart = i;
    long long llValue = 0;
    while (i < strText.size() && strText[i] >= '0' && strText[i] <= '9') {
        llValue = llValue * 10 + (strText[i] - '0');
        // One more than the int maximum is let through, because -2147483648 needs it; the positive
        // case is turned away below. Leaving here also keeps a long run of digits from overflowing
        // llValue.
        if (llValue > static_cast<long long>(std::numeric_limits<int>::max()) + 1) {
            return 0;
        }
        ++i;
    }
    while (i < strText.size() && (strText[i] == ' ' || strText[i] == '\t')) {
        ++i;
    }
    if (i == nDigitsStart || i != strText.size()) {
        return 0;
    }
    if (bNegative) {
        llValue = -llValue;
    }
    if (llValue > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(llValue);
}

std::string FormatText(const char* pszFormat, ...)
{
    std::va_list args;
    va_start(args, pszFormat);
    std::va_list argsCopy;
    // Measuring the length uses up a va_list, so it runs on a copy and args stays fresh for the
    // second pass.
    va_copy(argsCopy, args);
    const int nLength = std::vsnprintf(nullptr, 0, pszFormat, argsCopy);
    va_end(argsCopy);
    std::string strResult;
    if (nLength > 0) {
        // The extra byte is for the terminator vsnprintf writes, which strResult leaves out. A
        // format that fails or yields nothing gives an empty string.
        std::vector<char> buffer(static_cast<std::size_t>(nLength) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), pszFormat, args);
        strResult.assign(buffer.data(), static_cast<std::size_t>(nLength));
    }
    va_end(args);
    return strResult;
}

}  // namespace corva
