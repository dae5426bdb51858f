#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/MergeState.h"

namespace corva {

// Where each row in use lies in the image, as the last build took it.
struct LayoutMapRow {
    int nRow = 0;  // 1 to 8
    std::uint32_t dwOffset = 0;
    std::uint32_t dwSize = 0;
    std::uint64_t nEnd = 0;  // not wrapped at 32 bits, so a row past 4 GiB shows as such
    std::string strPath;
    std::vector<int> overlaps;  // the other rows whose bytes this row shares
};

std::vector<LayoutMapRow> MakeLayoutMap(const MergeState& st);

}  // namespace corva
