#pragma once

#include <stdexcept>

namespace corva::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailed = 1;  // the merge or a check failed
inline constexpr int kExitUsage = 2;

// Bad input found by corva-cli itself: reported as one line, before anything is written, as a
// CInputError from the core is.
class CUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace corva::cli
