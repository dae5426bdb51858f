#include "cli/ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace corva::cli {

std::optional<ChildOutcome> RunChild(const std::vector<std::string>& words, const std::string& strInput)
{
    int toChild[2];
    int fromChild[2];
    if (::pipe(toChild) != 0) {
        return std::nullopt;
    }
    if (::pipe(fromChild) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    std::vector<char*> argv;
    for (const std::string& strWord : words) {
        argv.push_back(const_cast<char*>(strWord.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int nSpawn = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (nSpawn != 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return std::nullopt;
    }
    // A signer that stops reading early must not end corva-cli.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    std::size_t nWritten = 0;
    while (nWritten < strInput.size()) {
        const ssize_t n = ::write(toChild[1], strInput.data() + nWritten, strInput.size() - nWritten);
        if (n <= 0) {
            break;
        }
        nWritten += static_cast<std::size_t>(n);
    }
    ::close(toChild[1]);
    std::signal(SIGPIPE, previous);
    ChildOutcome outcome;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fromChild[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        outcome.strOutput.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fromChild[0]);
    int nStatus = 0;
    while (::waitpid(pid, &nStatus, 0) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    outcome.nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
    return outcome;
}

}  // namespace corva::cli
