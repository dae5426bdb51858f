#include "core/base/MinisignText.h"

#include <sodium.h>

#include <stdexcept>

namespace corva {

void StartSodium()
{
    static const int nStarted = sodium_init();
    if (nStarted < 0) {
        throw std::runtime_error("libsodium could not be started");
    }
}

std::vector<std::string> MinisignLines(const std::string& strText)
{
    std::vector<std::string> lines;
    std::size_t nStart = 0;
    while (nStart < strText.size()) {
        std::size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos) {
            nEnd = strText.size();
        }
        std::string strLine = strText.substr(nStart, nEnd - nStart);
        // Files that passed through Windows keep working.
        if (!strLine.empty() && strLine.back() == '\r') {
            strLine.pop_back();
        }
        lines.push_back(std::move(strLine));
        nStart = nEnd + 1;
    }
    return lines;
}

std::optional<std::vector<std::uint8_t>> FromBase64(const std::string& strText)
{
    std::vector<std::uint8_t> bytes(strText.size());
    std::size_t nLength = 0;
    const char* pEnd = nullptr;
    if (sodium_base642bin(bytes.data(), bytes.size(), strText.c_str(), strText.size(), " \t", &nLength, &pEnd,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        pEnd != strText.c_str() + strText.size()) {
        return std::nullopt;
    }
    bytes.resize(nLength);
    return bytes;
}

std::string ToBase64(const std::uint8_t* pBytes, std::size_t nCount)
{
    std::string strText(sodium_base64_ENCODED_LEN(nCount, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(strText.data(), strText.size(), pBytes, nCount, sodium_base64_VARIANT_ORIGINAL);
    strText.pop_back();  // the terminating NUL
    return strText;
}

}  // namespace corva
