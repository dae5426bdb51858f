#pragma once

#include "core/base/InputError.h"

namespace corva::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailed = 1;  // the merge or a check failed
inline constexpr int kExitUsage = 2;

// Bad input: reported as one line, before anything is written.
using CUsageError = CInputError;

}  // namespace corva::cli
