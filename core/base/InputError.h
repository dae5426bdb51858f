#pragma once

#include <stdexcept>

namespace corva {

// Input that cannot be taken as given (a project file, a value typed as text): one line that
// names where the value came from. corva-cli reports it as a usage error.
class CInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace corva
