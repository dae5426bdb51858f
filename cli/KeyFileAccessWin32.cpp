#include "cli/KeyFileAccess.h"

namespace corva::cli {

bool OthersMayRead(const std::string&)
{
    return false;
}

}  // namespace corva::cli
