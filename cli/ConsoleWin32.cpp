#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>

#include "cli/Console.h"
#include "core/files/WideTextWin32.h"

namespace corva::cli {

// argv holds the arguments in the ANSI code page, where CJK names become '?': the wide command line
// is the one that keeps them. Text mode would turn every "\n" into "\r\n" (and an image read from
// standard input would lose its "\r" and end at its first 0x1A), so the streams are binary, and a
// console is told to show the bytes as UTF-8.
std::vector<std::string> PrepareConsole(int argc, char** argv)
{
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);

    int nWide = 0;
    const std::unique_ptr<wchar_t*, decltype(&::LocalFree)> wideArgs(::CommandLineToArgvW(::GetCommandLineW(), &nWide),
                                                                     &::LocalFree);
    if (!wideArgs) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> args;
    for (int i = 0; i < nWide; ++i) {
        args.push_back(os::Utf8FromWide(wideArgs.get()[i]));
    }
    return args;
}

// The C runtime hands a console one byte at a time, and the console decodes each write on its own:
// a console gets the whole text at once, as UTF-16, after what the stream still buffers.
void WriteConsoleText(std::FILE* pStream, std::string_view text)
{
    const auto hOut = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(pStream)));
    DWORD nMode = 0;
    if (hOut != INVALID_HANDLE_VALUE && ::GetConsoleMode(hOut, &nMode)) {
        std::fflush(pStream);
        const std::wstring strWide = os::WideFromUtf8(text);
        DWORD nWritten = 0;
        if (::WriteConsoleW(hOut, strWide.data(), static_cast<DWORD>(strWide.size()), &nWritten, nullptr)) {
            return;
        }
    }
    std::fwrite(text.data(), 1, text.size(), pStream);
}

bool SystemLanguageIsChinese()
{
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_CHINESE;
}

// _isatty also says yes for NUL and other character devices; only a console has a console mode.
bool IsTerminal(std::FILE* pStream)
{
    const auto hStream = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(pStream)));
    DWORD nMode = 0;
    return hStream != INVALID_HANDLE_VALUE && ::GetConsoleMode(hStream, &nMode);
}

bool IsStreamOpen(std::FILE* pStream)
{
    const intptr_t nHandle = ::_get_osfhandle(::_fileno(pStream));
    return nHandle != -1 && nHandle != -2;
}

// A write to a closed pipe fails here by itself.
void FailWritesToClosedPipes() {}

}  // namespace corva::cli
