#include "cli/DependencyFile.h"

#include <stdexcept>

#include "cli/Arguments.h"
#include "cli/CliTexts.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"

namespace corva::cli {

namespace {

void AppendEscaped(std::string& strRule, const std::string& strPath)
{
    std::size_t nBackslashes = 0;
    for (const char ch : strPath) {
        if (ch == ' ' || ch == '\t') {
            // The backslashes before the blank would otherwise escape it.
            strRule.append(nBackslashes + 1, '\\');
        } else if (ch == '#') {
            strRule += '\\';
        } else if (ch == '$') {
            strRule += '$';
        }
        nBackslashes = ch == '\\' ? nBackslashes + 1 : 0;
        strRule += ch;
    }
}

}  // namespace

bool FitsDependencyRule(const std::string& strPath)
{
    return strPath.find_first_of("\r\n") == std::string::npos;
}

std::string DependencyRuleText(const std::string& strTarget, const std::vector<std::string>& prerequisites)
{
    std::string strRule;
    AppendEscaped(strRule, strTarget);
    strRule += ':';
    for (const std::string& strPath : prerequisites) {
        strRule += " \\\n  ";
        AppendEscaped(strRule, strPath);
    }
    return strRule + '\n';
}

CDependencyFileTarget::CDependencyFileTarget(const std::string& strPath) : m_strPath(strPath)
{
    if (!m_file.Create(strPath)) {
        throw CUsageError(MakeMessage(texts::kFmtCliDepFileTargetUnusable, kOptDepFile, ShownText(strPath).c_str(),
                                      m_file.Failure().reason));
    }
}

std::optional<Message> CDependencyFileTarget::Commit(const std::string& strText)
{
    if (m_file.Write(strText.data(), strText.size()) && m_file.Commit()) {
        return std::nullopt;
    }
    return MakeMessage(texts::kFmtCliDepFileNotWritten, ShownText(m_strPath).c_str(), m_file.Failure().reason);
}

}  // namespace corva::cli
