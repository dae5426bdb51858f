#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/FileIo.h"
#include "tests/support/TestPlatform.h"

namespace corva::test {

bool MakeNamedPipe(const std::string& strPath)
{
    return ::mkfifo(PathFromUtf8(strPath).c_str(), 0600) == 0;
}

bool NamedPipesLiveInFolders()
{
    return true;
}

bool ReleasePipeReader(const std::string& strPath)
{
    const int nFd = ::open(PathFromUtf8(strPath).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return nFd >= 0 && ::close(nFd) == 0;
}

std::size_t LongestFileName(const std::filesystem::path& folder)
{
    const long nMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 on an error or when there is no limit; both become 0.
    return nMax > 0 ? static_cast<std::size_t>(nMax) : 0;
}

}  // namespace corva::test
