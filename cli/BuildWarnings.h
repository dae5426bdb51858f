#pragma once

#include <vector>

#include "core/project/BuildDriver.h"

namespace corva::cli {

// What --strict holds against a build: the warnings a replay up to the output button gives, its
// boxes of kind Warning and the window's notes on the layout, each once, in order.
std::vector<BuildMessage> WarningsOfBuild(const BuildChoices& choices);

}  // namespace corva::cli
