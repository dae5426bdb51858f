#pragma once

#include <string>
#include <system_error>

#include "core/base/Message.h"

namespace corva::cli {

// Why a UTF-8 path given for reading names no regular file (through links): the message format,
// taking where the path came from and the path, for nothing there or for a folder or a pipe that
// is no file to read; nullptr when it names one. ec holds why the system could not look it up.
const MessageFormat* NoFileToReadFormat(const std::string& strPath, std::error_code& ec);

}  // namespace corva::cli
