#include "cli/PasswordPrompt.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace corva::cli {

std::optional<std::string> AskPassword(const char* pszPrompt)
{
    // The console itself, not standard input, which may carry a file or a pipe.
    const HANDLE hIn = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    if (hIn == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    DWORD dwMode = 0;
    if (!GetConsoleMode(hIn, &dwMode)) {
        CloseHandle(hIn);
        return std::nullopt;
    }
    const HANDLE hOut = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    DWORD dwWritten = 0;
    if (hOut != INVALID_HANDLE_VALUE) {
        WriteConsoleA(hOut, pszPrompt, static_cast<DWORD>(std::strlen(pszPrompt)), &dwWritten, nullptr);
    }
    SetConsoleMode(hIn, (dwMode | ENABLE_LINE_INPUT) & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    std::wstring strWide;
    wchar_t ch = 0;
    DWORD dwRead = 0;
    while (ReadConsoleW(hIn, &ch, 1, &dwRead, nullptr) && dwRead == 1 && ch != L'\n') {
        if (ch != L'\r') {
            strWide += ch;
        }
    }
    SetConsoleMode(hIn, dwMode);
    if (hOut != INVALID_HANDLE_VALUE) {
        WriteConsoleA(hOut, "\r\n", 2, &dwWritten, nullptr);
        CloseHandle(hOut);
    }
    CloseHandle(hIn);
    std::string strPassword;
    if (!strWide.empty()) {
        const int nBytes = WideCharToMultiByte(CP_UTF8, 0, strWide.data(), static_cast<int>(strWide.size()), nullptr, 0,
                                               nullptr, nullptr);
        strPassword.resize(static_cast<std::size_t>(nBytes));
        WideCharToMultiByte(CP_UTF8, 0, strWide.data(), static_cast<int>(strWide.size()), strPassword.data(), nBytes,
                            nullptr, nullptr);
        SecureZeroMemory(strWide.data(), strWide.size() * sizeof(wchar_t));
    }
    return strPassword;
}

}  // namespace corva::cli
