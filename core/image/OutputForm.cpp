#include "core/image/OutputForm.h"

#include <algorithm>

#include "core/base/NumberText.h"
#include "core/base/MessageTexts.h"

namespace corva {

std::uint64_t PaddedLength(const OutputForm& form, std::uint64_t nFileLength)
{
    return std::max(nFileLength, form.padTo.value_or(0));
}

std::optional<Message> OutputFormRefusal(const OutputForm& form, std::uint64_t nFileLength)
{
    using ULL = unsigned long long;
    if (form.padTo && nFileLength > *form.padTo) {
        return MakeMessage(texts::kImageLargerThanPad, static_cast<ULL>(nFileLength), static_cast<ULL>(nFileLength),
                          static_cast<ULL>(*form.padTo), static_cast<ULL>(*form.padTo));
    }
    const std::uint64_t nLength = PaddedLength(form, nFileLength);
    if (form.format != ImageFormat::Binary && nLength > kRecordAddressSpace - form.dwBase) {
        return MakeMessage(texts::kPastRecordAddressSpace, static_cast<ULL>(form.dwBase), static_cast<ULL>(nLength),
                          static_cast<ULL>(nLength), static_cast<ULL>(form.dwBase + nLength),
                          static_cast<ULL>(kRecordAddressSpace));
    }
    return std::nullopt;
}

}  // namespace corva
