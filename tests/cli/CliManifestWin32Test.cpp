#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files/FileIo.h"

// Last: its macros would rename the dialog's control ids.
#include <windows.h>

namespace corva {
namespace {

// The system reads what a program may do from the manifest in its resources: without it, paths over
// MAX_PATH fail and narrow-character calls use the ANSI code page.
TEST(CliManifest, TheProgramDeclaresLongPathsAndUtf8)
{
    const std::filesystem::path program = PathFromUtf8(CORVA_CLI_PATH);
    const HMODULE hProgram = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(hProgram, nullptr) << ::GetLastError();
    const HRSRC hResource = ::FindResourceW(hProgram, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(hResource, nullptr);
    const auto* pText = static_cast<const char*>(::LockResource(::LoadResource(hProgram, hResource)));
    const std::string strManifest(pText, ::SizeofResource(hProgram, hResource));
    ::FreeLibrary(hProgram);
    for (const char* pszSetting : {">true</longPathAware>", ">UTF-8</activeCodePage>", "Microsoft.Windows.Common-Controls"}) {
        EXPECT_NE(strManifest.find(pszSetting), std::string::npos) << pszSetting;
    }
}

}  // namespace
}  // namespace corva
