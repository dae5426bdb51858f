#include "cli/MessageLanguage.h"

#include <cstdlib>
#include <cstring>

#include "cli/Console.h"

namespace corva::cli {

Language LanguageOfLocale(const char* pszAll, const char* pszMessages, const char* pszLang, bool bSystemChinese)
{
    for (const char* pszValue : {pszAll, pszMessages, pszLang}) {
        if (pszValue != nullptr && *pszValue != '\0') {
            return std::strncmp(pszValue, "zh", 2) == 0 ? Language::Chinese : Language::English;
        }
    }
    return bSystemChinese ? Language::Chinese : Language::English;
}

Language MessageLanguage()
{
    static const Language language = LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                                      std::getenv("LANG"), SystemLanguageIsChinese());
    return language;
}

}  // namespace corva::cli
