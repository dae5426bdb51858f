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

// Runs the built corva-cli with the arguments, in the folder cwd (the test's own when empty).
CliRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& cwd = {});

}  // namespace corva::test
