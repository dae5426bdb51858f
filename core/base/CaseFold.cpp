#include "core/base/CaseFold.h"

#include <algorithm>

#include "core/base/CaseFoldTable.h"
#include "core/base/ShownText.h"

namespace corva {

namespace {

char32_t DecodedUtf8(std::string_view strSequence)
{
    const auto Byte = [&strSequence](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(strSequence[i])); };
    if (strSequence.size() == 1) {
        return Byte(0);
    }
    // The lead byte keeps 7 - size bits of the point, each further byte six.
    char32_t c = Byte(0) & (0x7FU >> strSequence.size());
    for (std::size_t i = 1; i < strSequence.size(); ++i) {
        c = (c << 6) | (Byte(i) & 0x3FU);
    }
    return c;
}

void AppendUtf8(std::string& str, char32_t c)
{
    if (c < 0x80) {
        str += static_cast<char>(c);
    } else if (c < 0x800) {
        str += static_cast<char>(0xC0 | (c >> 6));
        str += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        str += static_cast<char>(0xE0 | (c >> 12));
        str += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        str += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        str += static_cast<char>(0xF0 | (c >> 18));
        str += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        str += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        str += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

char32_t FoldedCodePoint(char32_t c)
{
    const auto it = std::upper_bound(kCaseFoldRuns.begin(), kCaseFoldRuns.end(), c,
                                     [](char32_t cPoint, const CaseFoldRun& run) { return cPoint < run.nFirst; });
    if (it == kCaseFoldRuns.begin()) {
        return c;
    }
    const CaseFoldRun& run = *std::prev(it);
    const char32_t nStep = c - run.nFirst;
    if (nStep % run.nStride != 0 || nStep / run.nStride >= run.nCount) {
        return c;
    }
    return static_cast<char32_t>(static_cast<std::int64_t>(c) + run.nDelta);
}

std::string CaseFolded(std::string_view strText)
{
    std::string strFolded;
    strFolded.reserve(strText.size());
    for (std::size_t i = 0; i < strText.size();) {
        const std::size_t nLength = Utf8SequenceLength(strText.substr(i));
        if (nLength == 0) {
            strFolded += strText[i++];
            continue;
        }
        AppendUtf8(strFolded, FoldedCodePoint(DecodedUtf8(strText.substr(i, nLength))));
        i += nLength;
    }
    return strFolded;
}

}  // namespace corva
