#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corva::test {

struct CliRun {
    int nExitCode = -1;
    std::string strOut;
    std::string strErr;
};

// Where the program's standard output goes: a file the run captures, a device that is always
// full, or nowhere (the descriptor closed). Windows has neither: both are a pipe whose reading end
// is closed, which fails every write as well.
enum class StdoutKind { Captured, Full, Closed };

// The locale corva-cli runs in (LC_ALL): Chinese unless a test says otherwise, as most tests check
// the window's own texts, which corva-cli gives in a Chinese locale.
inline constexpr char kChineseLocale[] = "zh_CN.UTF-8";
inline constexpr char kEnglishLocale[] = "C.UTF-8";
class CCliLocale {
public:
    explicit CCliLocale(const char* pszLocale);
    ~CCliLocale();
    CCliLocale(const CCliLocale&) = delete;
    CCliLocale& operator=(const CCliLocale&) = delete;

private:
    const char* m_pszBefore;
};

// Runs the built corva-cli with the arguments, in the folder cwd (the test's own when empty), in
// the locale the test chose.
CliRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& cwd = {},
              StdoutKind stdoutKind = StdoutKind::Captured);
// A message as corva-cli prints an error: its prefix, then the text on one line, without the code.
std::string CliErrorLine(const std::string& strText);
// Standard error without the code that ends each message line (" [code]"), for tests of the texts.
std::string WithoutCodes(const std::string& strErr);
// Sets LC_ALL for the runs to come; each run calls it.
void ApplyCliLocale();

// Runs another program the same way (a name without a folder is looked up in PATH); throws when it
// cannot be started. POSIX only: the programs the tests start beside corva-cli are Linux's.
CliRun RunProgram(const std::string& strProgram, const std::vector<std::string>& args,
                  const std::filesystem::path& cwd = {}, StdoutKind stdoutKind = StdoutKind::Captured);

// Starts the built corva-cli with TMPDIR set to strTempFolder and its output thrown away, without
// waiting for it: the process id, -1 when it could not be started. POSIX only, for tests that
// stop or kill it.
int StartCli(const std::vector<std::string>& args, const std::string& strTempFolder);

}  // namespace corva::test
