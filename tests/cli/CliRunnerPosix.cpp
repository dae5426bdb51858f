#include "tests/cli/CliRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/cli/JsonSamples.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace corva::test {

namespace {

// Gives an empty text when the file cannot be opened; so a Full or Closed run, which creates no
// stdout file, has an empty strOut.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The null-ended list of pointers a spawn takes, into strings that outlive it.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& str : strings) {
        pointers.push_back(str.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& cwd, StdoutKind stdoutKind)
{
    const CliRun run = RunProgram(CORVA_CLI_PATH, args, cwd, stdoutKind);
    if (stdoutKind == StdoutKind::Captured) {
        KeepJsonSamples(args, cwd, run);
    }
    return run;
}

CliRun RunProgram(const std::string& strProgram, const std::vector<std::string>& args, const std::filesystem::path& cwd,
                  StdoutKind stdoutKind)
{
    ApplyCliLocale();
    CTempDir capture;
    const std::string strOutPath = capture.File("stdout");
    const std::string strErrPath = capture.File("stderr");

    std::vector<std::string> argv = {strProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argvPointers = Pointers(argv);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (stdoutKind) {
    case StdoutKind::Captured:
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, strOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
    case StdoutKind::Full:
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
        break;
    case StdoutKind::Closed:
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
        break;
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, strErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }
    pid_t pid = 0;
    // A name without a folder is looked up in PATH.
    const int nSpawn = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (nSpawn != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    int nStatus = 0;
    while (::waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
    }
    CliRun run;
    // A crash shows as a signal, never as one of the program's exit codes.
    run.nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
    run.strOut = ReadText(strOutPath);
    run.strErr = ReadText(strErrPath);
    return run;
}

int StartCli(const std::vector<std::string>& args, const std::string& strTempFolder)
{
    std::vector<std::string> argv = {CORVA_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<std::string> env = {"TMPDIR=" + strTempFolder};
    for (char** ppVar = environ; *ppVar; ++ppVar) {
        if (std::string(*ppVar).rfind("TMPDIR=", 0) != 0) {
            env.emplace_back(*ppVar);
        }
    }
    std::vector<char*> envPointers = Pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int nSpawn = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    return nSpawn == 0 ? pid : -1;
}

}  // namespace corva::test
