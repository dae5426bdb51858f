#include "tests/support/TestPlatform.h"

#include <windows.h>

namespace corva::test {

// Windows pipes have names of their own (\\.\pipe\...), never a path in a folder.
bool MakeNamedPipe(const std::string&)
{
    return false;
}

bool NamedPipesLiveInFolders()
{
    return false;
}

bool ReleasePipeReader(const std::string&)
{
    return false;
}

// NTFS takes 255 UTF-16 units; counted in bytes, this is the bound for ASCII names and a safe one
// for any other.
std::size_t LongestFileName(const std::filesystem::path&)
{
    return 255;
}

}  // namespace corva::test
