#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "core/files/FileIo.h"
#include "core/files/WideTextWin32.h"
#include "tests/cli/CliRunner.h"
#include "tests/cli/JsonSamples.h"
#include "tests/support/TestSupport.h"

// Last: its macros would rename the dialog's control ids.
#include <windows.h>

namespace corva::test {

namespace {

constexpr int kStartTries = 3;

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One argument quoted the way the C runtime splits a command line: backslashes are literal except
// before a quote, where they and the quote are escaped.
std::wstring Quoted(const std::wstring& strArg)
{
    if (!strArg.empty() && strArg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return strArg;
    }
    std::wstring strQuoted = L"\"";
    std::size_t nBackslashes = 0;
    for (const wchar_t c : strArg) {
        if (c == L'\\') {
            ++nBackslashes;
            continue;
        }
        strQuoted.append(c == L'"' ? 2 * nBackslashes + 1 : nBackslashes, L'\\');
        nBackslashes = 0;
        strQuoted.push_back(c);
    }
    strQuoted.append(2 * nBackslashes, L'\\');
    return strQuoted + L"\"";
}

HANDLE CreateInheritable(const std::filesystem::path& path)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& cwd, StdoutKind stdoutKind)
{
    ApplyCliLocale();
    CTempDir capture;
    const std::filesystem::path outPath = capture.Path() / "stdout";
    const std::filesystem::path errPath = capture.Path() / "stderr";

    const std::filesystem::path program = PathFromUtf8(CORVA_CLI_PATH);
    std::wstring strCommandLine = Quoted(program.wstring());
    for (const std::string& strArg : args) {
        strCommandLine += L" " + Quoted(os::WideFromUtf8(strArg));
    }

    HANDLE hOut = INVALID_HANDLE_VALUE;
    if (stdoutKind == StdoutKind::Captured) {
        hOut = CreateInheritable(outPath);
    } else {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE hRead = nullptr;
        ::CreatePipe(&hRead, &hOut, &inherit, 0);
        ::CloseHandle(hRead);
    }
    const HANDLE hErr = CreateInheritable(errPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = hOut;
    startup.hStdError = hErr;
    PROCESS_INFORMATION process{};
    // Under wine, starting a process now and then fails while many start side by side; a program
    // that cannot be started at all still fails every try. Only the start is tried again: a run
    // that started is never repeated.
    BOOL bStarted = FALSE;
    DWORD nStartError = 0;
    for (int nTry = 0; nTry < kStartTries && !bStarted; ++nTry) {
        if (nTry > 0) {
            std::fprintf(stderr, "starting %s failed (error %lu), trying again\n", CORVA_CLI_PATH, nStartError);
            ::Sleep(500);
        }
        bStarted = ::CreateProcessW(program.c_str(), strCommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                    cwd.empty() ? nullptr : cwd.c_str(), &startup, &process);
        nStartError = bStarted ? 0 : ::GetLastError();
    }
    ::CloseHandle(hOut);
    ::CloseHandle(hErr);
    if (!bStarted) {
        throw std::runtime_error("cannot start " + std::string(CORVA_CLI_PATH) + " (error " +
                                 std::to_string(nStartError) + ")");
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD nExitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &nExitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);

    CliRun run;
    run.nExitCode = static_cast<int>(nExitCode);
    run.strOut = ReadText(outPath);
    run.strErr = ReadText(errPath);
    if (stdoutKind == StdoutKind::Captured) {
        KeepJsonSamples(args, cwd, run);
    }
    return run;
}

}  // namespace corva::test
