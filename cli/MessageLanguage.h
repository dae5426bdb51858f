#pragma once

#include "core/base/Message.h"

namespace corva::cli {

// The language of corva-cli's messages, as gettext-style tools choose it: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty, Chinese when it names a Chinese locale ("zh",
// "zh_CN.UTF-8", ...), English for any other ("C", "en_US.UTF-8", ...). With none of them set,
// the system's display language on Windows, English elsewhere.
Language MessageLanguage();

// The same choice from the variables' values, for tests; nullptr where one is unset.
Language LanguageOfLocale(const char* pszAll, const char* pszMessages, const char* pszLang, bool bSystemChinese);

}  // namespace corva::cli
