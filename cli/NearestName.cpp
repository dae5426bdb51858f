#include "cli/NearestName.h"

#include <algorithm>
#include <cstddef>

namespace corva::cli {

namespace {

constexpr std::size_t kMaxEdits = 2;

// Edits between a and b, with a swap of neighbours counted as one.
std::size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t nChange = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + nChange});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> NearestName(const std::string& strWord, const std::vector<std::string>& names)
{
    std::optional<std::string> nearest;
    std::size_t nBest = kMaxEdits + 1;
    bool bTied = false;
    for (const std::string& strName : names) {
        const std::size_t nEdits = EditDistance(strWord, strName);
        if (nEdits < nBest) {
            nBest = nEdits;
            nearest = strName;
            bTied = false;
        } else if (nEdits == nBest) {
            bTied = true;
        }
    }
    return bTied ? std::nullopt : nearest;
}

}  // namespace corva::cli
