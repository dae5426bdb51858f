#include "cli/ReportFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "cli/CliTexts.h"
#include "cli/Report.h"
#include "cli/UsageError.h"
#include "core/base/ShownText.h"
#include "core/files/FileIo.h"

namespace corva::cli {

void WriteReportFile(const char* pszOption, const std::string& strPath, const std::string& strText)
{
    std::ofstream out(PathFromUtf8(strPath), std::ios::binary | std::ios::trunc);
    out.write(strText.data(), static_cast<std::streamsize>(strText.size()));
    out.close();
    if (!out) {
        throw CUsageError(MakeMessage(texts::kFmtCliReportFileFailed, pszOption, ShownText(strPath).c_str(), std::strerror(errno)));
    }
}

std::string MarkdownCell(const std::string& strText)
{
    std::string strOut;
    for (const char c : OneLine(strText)) {
        strOut += c == '|' ? std::string("\\|") : std::string(1, c);
    }
    return strOut;
}

}  // namespace corva::cli
