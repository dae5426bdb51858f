/*
 * Writes the commands' texts, error lines and JSON reports to the standard streams, and tells at
 * the end whether standard output took them.
 */
#include "cli/Report.h"

#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"

namespace corva::cli {

void PrintMessageBox(std::FILE* pStream, const std::string& strText)
{
    WriteText(pStream, strText.empty() || strText.back() != '\n' ? strText + '\n' : strText);
}

std::string ByteText(std::optional<std::uint8_t> byte)
{
    return byte ? FormatText("0x%02X", *byte) : std::string(texts::kCliVerifyNoByte);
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
    WriteText(stderr, FormatText(texts::kFmtCliError, strLine.c_str()));
}

bool FlushReport()
{
    // fflush tells only of this flush; ferror also remembers a write that failed earlier.
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

void PrintJson(const nlohmann::ordered_json& json)
{
    const std::string strText = json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    WriteText(stdout, strText + '\n');
}

}  // namespace corva::cli
