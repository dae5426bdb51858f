#include <cstdlib>

#include "tests/cli/CliRunner.h"

namespace corva::test {

namespace {

const char* g_pszLocale = kChineseLocale;

}  // namespace

CCliLocale::CCliLocale(const char* pszLocale) : m_pszBefore(g_pszLocale)
{
    g_pszLocale = pszLocale;
}

CCliLocale::~CCliLocale()
{
    g_pszLocale = m_pszBefore;
}

// Set in this process, which every run inherits its environment from.
void ApplyCliLocale()
{
#ifdef _WIN32
    _putenv_s("LC_ALL", g_pszLocale);
#else
    setenv("LC_ALL", g_pszLocale, 1);
#endif
}

std::string CliErrorLine(const std::string& strText)
{
    std::string strLine = strText;
    while (!strLine.empty() && strLine.back() == '\n') {
        strLine.pop_back();
    }
    for (char& ch : strLine) {
        ch = ch == '\n' ? ' ' : ch;
    }
    return "corva-cli: error: " + strLine + "\n";
}

std::string WithoutCodes(const std::string& strErr)
{
    std::string strResult;
    std::size_t nFrom = 0;
    for (std::size_t nEnd; (nEnd = strErr.find('\n', nFrom)) != std::string::npos; nFrom = nEnd + 1) {
        std::string strLine = strErr.substr(nFrom, nEnd - nFrom);
        const std::size_t nOpen = strLine.rfind(" [");
        const bool bCode = nOpen != std::string::npos && strLine.back() == ']' && nOpen + 3 < strLine.size() &&
                           strLine.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-", nOpen + 2) ==
                               strLine.size() - 1;
        strResult += (bCode ? strLine.substr(0, nOpen) : strLine) + '\n';
    }
    return strResult + strErr.substr(nFrom);
}

}  // namespace corva::test
