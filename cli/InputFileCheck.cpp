#include "cli/InputFileCheck.h"

#include <filesystem>

#include "cli/CliTexts.h"
#include "core/files/FileIo.h"

namespace corva::cli {

const MessageFormat* NoFileToReadFormat(const std::string& strPath, std::error_code& ec)
{
    if (std::filesystem::is_regular_file(PathFromUtf8(strPath), ec)) {
        return nullptr;
    }
    return PathExists(strPath) ? &texts::kFmtCliNotAFile : &texts::kFmtCliNoSuchFile;
}

}  // namespace corva::cli
