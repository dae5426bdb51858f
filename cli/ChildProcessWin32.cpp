#include "cli/ChildProcess.h"

#include <windows.h>

#include "core/files/WideTextWin32.h"

namespace corva::cli {

namespace {

// One argument as the C runtime of the program started splits its command line back: quoted,
// with the backslashes before a quote doubled.
std::wstring QuotedArgument(const std::wstring& strArgument)
{
    if (!strArgument.empty() && strArgument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return strArgument;
    }
    std::wstring strQuoted = L"\"";
    std::size_t nBackslashes = 0;
    for (wchar_t ch : strArgument) {
        if (ch == L'\\') {
            ++nBackslashes;
            continue;
        }
        strQuoted.append(ch == L'"' ? nBackslashes * 2 + 1 : nBackslashes, L'\\');
        nBackslashes = 0;
        strQuoted += ch;
    }
    strQuoted.append(nBackslashes * 2, L'\\');
    return strQuoted + L"\"";
}

}  // namespace

std::optional<ChildOutcome> RunChild(const std::vector<std::string>& words, const std::string& strInput)
{
    std::wstring strCommandLine;
    for (const std::string& strWord : words) {
        strCommandLine += (strCommandLine.empty() ? L"" : L" ") + QuotedArgument(os::WideFromUtf8(strWord));
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE hInRead = nullptr;
    HANDLE hInWrite = nullptr;
    HANDLE hOutRead = nullptr;
    HANDLE hOutWrite = nullptr;
    if (!CreatePipe(&hInRead, &hInWrite, &inherit, 0)) {
        return std::nullopt;
    }
    if (!CreatePipe(&hOutRead, &hOutWrite, &inherit, 0)) {
        CloseHandle(hInRead);
        CloseHandle(hInWrite);
        return std::nullopt;
    }
    // Only the child's ends are inherited.
    SetHandleInformation(hInWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(hOutRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = hInRead;
    startup.hStdOutput = hOutWrite;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL bStarted = CreateProcessW(nullptr, strCommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                         &startup, &process);
    CloseHandle(hInRead);
    CloseHandle(hOutWrite);
    if (!bStarted) {
        CloseHandle(hInWrite);
        CloseHandle(hOutRead);
        return std::nullopt;
    }
    DWORD dwDone = 0;
    WriteFile(hInWrite, strInput.data(), static_cast<DWORD>(strInput.size()), &dwDone, nullptr);
    CloseHandle(hInWrite);
    ChildOutcome outcome;
    char buffer[4096];
    while (ReadFile(hOutRead, buffer, sizeof buffer, &dwDone, nullptr) && dwDone != 0) {
        outcome.strOutput.append(buffer, dwDone);
    }
    CloseHandle(hOutRead);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD dwExit = 0;
    GetExitCodeProcess(process.hProcess, &dwExit);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    outcome.nExitCode = static_cast<int>(dwExit);
    return outcome;
}

}  // namespace corva::cli
