#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace corva::cli {

// The help as CLI11 lays it out, every line kept within kHelpColumns: descriptions are wrapped
// at blanks and go on under themselves.
class CHelpFormatter : public CLI::Formatter {
public:
    static constexpr std::size_t kHelpColumns = 100;

    std::string make_option_desc(const CLI::Option* pOption) const override;
    std::string make_subcommand(const CLI::App* pSub) const override;
    std::string make_description(const CLI::App* pApp) const override;
    std::string make_footer(const CLI::App* pApp) const override;
};

// strText with each line broken at blanks into lines of at most nWidth characters (a word longer
// than that keeps its line).
std::string WrappedText(const std::string& strText, std::size_t nWidth);

}  // namespace corva::cli
