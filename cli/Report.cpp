#include "cli/Report.h"

#include "core/NumberText.h"
#include "core/Texts.h"

namespace corva::cli {

void PrintMessageBox(std::FILE* pStream, const std::string& strText)
{
    std::fwrite(strText.data(), 1, strText.size(), pStream);
    if (strText.empty() || strText.back() != '\n') {
        std::fputc('\n', pStream);
    }
}

void PrintError(const std::string& strText)
{
    // One line, whatever the text carries.
    std::string strLine = strText;
    for (char& ch : strLine) {
        if (ch == '\n' || ch == '\r') {
            ch = ' ';
        }
    }
    std::fputs(FormatText(texts::kFmtCliError, strLine.c_str()).c_str(), stderr);
}

bool FlushReport()
{
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

void PrintJson(const nlohmann::ordered_json& json)
{
    const std::string strText = json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::fwrite(strText.data(), 1, strText.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace corva::cli
