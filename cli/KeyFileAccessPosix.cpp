#include "cli/KeyFileAccess.h"

#include <sys/stat.h>

namespace corva::cli {

bool OthersMayRead(const std::string& strPath)
{
    struct stat status {};
    return ::stat(strPath.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

}  // namespace corva::cli
