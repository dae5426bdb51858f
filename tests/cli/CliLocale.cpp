#include <cstdlib>
#include <regex>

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
    static const std::regex kCode(" \\[[a-z0-9-]+\\]\n");
    return std::regex_replace(strErr, kCode, "\n");
}

}  // namespace corva::test
