#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corva::cli {

// The name a mistyped word most likely meant: the one fewest edits away (a letter added, dropped,
// changed, or two neighbours swapped), when that is at most two edits and no other name ties it.
std::optional<std::string> NearestName(const std::string& strWord, const std::vector<std::string>& names);

}  // namespace corva::cli
