#pragma once

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace corva::cli {

struct CheckArguments {
    std::string strImage;
    std::optional<std::string> manifest;
    std::optional<std::string> project;
    std::string strPolicy;
    std::optional<std::string> baseline;
    std::optional<std::string> junit;
    std::optional<std::string> markdown;
    bool bJson = false;
};

CLI::App* AddCheckCommand(CLI::App& app, CheckArguments& args);

// Runs "corva-cli check": 0 when every rule of the policy holds, 1 when one fails.
int RunCheckCommand(const CheckArguments& args);

}  // namespace corva::cli
