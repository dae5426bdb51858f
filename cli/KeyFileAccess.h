#pragma once

#include <string>

namespace corva::cli {

// Whether users other than the file's owner may read it (group or other permission bits), which a
// secret key must not allow. Windows keeps access in lists that a key file inherits from its
// folder; there it answers false. One implementation per operating system.
bool OthersMayRead(const std::string& strPath);

}  // namespace corva::cli
