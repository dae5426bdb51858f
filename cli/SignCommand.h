#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace corva::cli {

struct SignArguments {
    std::string strFile;
    std::optional<std::string> key;
    std::optional<std::string> comment;
    std::optional<std::string> passwordFile;
    std::optional<std::string> external;
    std::optional<std::string> publicKey;
};

CLI::App* AddSignCommand(CLI::App& app, SignArguments& args);
int RunSignCommand(const SignArguments& args);

}  // namespace corva::cli
