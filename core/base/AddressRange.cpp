#include "core/base/AddressRange.h"

#include "core/base/NumberText.h"
#include "core/base/Texts.h"

namespace corva {

std::string AddressRangeText(std::uint64_t nStart, std::uint64_t nEnd)
{
    using ULL = unsigned long long;
    if (nEnd <= nStart) {
        return FormatText(texts::kFmtMapEmptyRange, static_cast<ULL>(nStart));
    }
    return FormatText(texts::kFmtMapRange, static_cast<ULL>(nStart), static_cast<ULL>(nEnd - 1));
}

}  // namespace corva
