#pragma once

#include <string>
#include <type_traits>

#include "core/base/NumberText.h"

namespace corva {

enum class Language { English, Chinese };

// What a message that ends a command says about it: the tool's rules refused the input (a
// layout, a setting, a check), or the input could not be read or the output not written.
enum class MessageCause { Rules, Trouble, None };

// One message's texts: its code, the same in every language and in JSON, and printf formats in
// both languages. Unless a text says otherwise, both formats take the same arguments in the same
// order, and the English one may take further ones after them (the row, the file, the value) that
// the window's Chinese text does not name.
struct MessageFormat {
    const char* pszCode;
    MessageCause cause;
    const char* pszEnglish;
    const char* pszChinese;
};

// A message as shown: the code and the text in each language.
struct Message {
    std::string strCode;
    MessageCause cause = MessageCause::None;
    std::string strEnglish;
    std::string strChinese;

    const std::string& In(Language language) const { return language == Language::Chinese ? strChinese : strEnglish; }
};

namespace message_detail {

template <typename T>
auto InLanguage(const T& value, Language) -> std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>, T>
{
    return value;
}
inline const char* InLanguage(const char* psz, Language) { return psz; }
inline const char* InLanguage(const std::string& str, Language) { return str.c_str(); }
inline const char* InLanguage(const Message& message, Language language) { return message.In(language).c_str(); }
// A word or a reason without arguments of its own.
inline const char* InLanguage(const MessageFormat& word, Language language)
{
    return language == Language::Chinese ? word.pszChinese : word.pszEnglish;
}

}  // namespace message_detail

// Renders both languages with the same arguments: texts are taken as they are in either language,
// messages and words in the language being rendered.
template <typename... Args>
Message MakeMessage(const MessageFormat& format, const Args&... args)
{
    using message_detail::InLanguage;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
    return {format.pszCode, format.cause, FormatText(format.pszEnglish, InLanguage(args, Language::English)...),
            FormatText(format.pszChinese, InLanguage(args, Language::Chinese)...)};
#pragma GCC diagnostic pop
}

// A text that is the same in every language: the system's own words, a range, a text of corva-cli's.
inline Message SameInEveryLanguage(const std::string& strText, std::string strCode = {},
                                   MessageCause cause = MessageCause::None)
{
    return {std::move(strCode), cause, strText, strText};
}

// Where the languages name different values, each text is rendered by its caller.
inline Message MessageOf(const MessageFormat& format, std::string strEnglish, std::string strChinese)
{
    return {format.pszCode, format.cause, std::move(strEnglish), std::move(strChinese)};
}

}  // namespace corva
