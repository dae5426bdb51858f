#include "cli/HelpFormatter.h"

#include <algorithm>
#include <sstream>

namespace corva::cli {

namespace {

// Characters, not bytes: a UTF-8 continuation byte starts none.
std::size_t Columns(const std::string& strText)
{
    std::size_t nColumns = 0;
    for (const char ch : strText) {
        nColumns += (static_cast<unsigned char>(ch) & 0xC0) == 0x80 ? 0 : 1;
    }
    return nColumns;
}

// A line keeps its indent. An indented line is a command to copy: it goes on after " \", as a
// shell reads it, four columns further in.
std::string WrappedLine(const std::string& strLine, std::size_t nWidth)
{
    const std::size_t nIndent = std::min(strLine.find_first_not_of(' '), strLine.size());
    const bool bCommand = nIndent > 0;
    const std::string strIndent(nIndent, ' ');
    const std::string strBreak = bCommand ? " \\\n" + strIndent + "    " : "\n";
    const std::size_t nRoom = bCommand ? nWidth - 2 : nWidth;
    std::string strWrapped;
    std::string strCurrent = strIndent;
    bool bHasWord = false;
    std::istringstream words(strLine);
    for (std::string strWord; words >> strWord;) {
        if (bHasWord && Columns(strCurrent) + 1 + Columns(strWord) > nRoom) {
            strWrapped += strCurrent + strBreak;
            strCurrent.clear();
            bHasWord = false;
        }
        strCurrent += (bHasWord ? " " : "") + strWord;
        bHasWord = true;
    }
    return strWrapped + strCurrent;
}

}  // namespace

std::string WrappedText(const std::string& strText, std::size_t nWidth)
{
    std::string strWrapped;
    std::istringstream lines(strText);
    bool bFirst = true;
    for (std::string strLine; std::getline(lines, strLine); bFirst = false) {
        strWrapped += (bFirst ? "" : "\n") + WrappedLine(strLine, nWidth);
    }
    if (!strText.empty() && strText.back() == '\n') {
        strWrapped += '\n';
    }
    return strWrapped;
}

std::string CHelpFormatter::make_option_desc(const CLI::Option* pOption) const
{
    return WrappedText(CLI::Formatter::make_option_desc(pOption), kHelpColumns - get_column_width());
}

std::string CHelpFormatter::make_subcommand(const CLI::App* pSub) const
{
    std::stringstream out;
    CLI::detail::format_help(out, pSub->get_display_name(true),
                             WrappedText(pSub->get_description(), kHelpColumns - get_column_width()), get_column_width());
    return out.str();
}

std::string CHelpFormatter::make_description(const CLI::App* pApp) const
{
    return WrappedText(CLI::Formatter::make_description(pApp), kHelpColumns);
}

std::string CHelpFormatter::make_footer(const CLI::App* pApp) const
{
    return WrappedText(CLI::Formatter::make_footer(pApp), kHelpColumns);
}

}  // namespace corva::cli
