#include "core/base/InputError.h"

#include <cstddef>

namespace corva {

namespace {

const char* TextIn(const texts::InputErrorText& text, Language language)
{
    return language == Language::Chinese ? text.pszChinese : text.pszEnglish;
}

std::string Render(const texts::InputErrorText& text, const std::vector<CErrorArgument>& arguments, Language language)
{
    std::vector<std::string> rendered;
    rendered.reserve(arguments.size());
    for (const CErrorArgument& argument : arguments) {
        rendered.push_back(argument.In(language));
    }
    return FormatInputErrorText(TextIn(text, language), rendered);
}

}  // namespace

std::string CErrorArgument::In(Language language) const
{
    return m_pWord ? TextIn(*m_pWord, language) : m_strText;
}

// The base is built before the members, so Render reads the arguments before they are moved from.
// Only the address of text is kept, so text must outlive the error.
CInputError::CInputError(const texts::InputErrorText& text, std::vector<CErrorArgument> arguments)
    : std::runtime_error(Render(text, arguments, Language::English)), m_pText(&text), m_arguments(std::move(arguments))
{
}

std::string CInputError::Message(Language language) const
{
    return language == Language::English ? std::string(what()) : Render(*m_pText, m_arguments, language);
}

Message CInputError::AsMessage() const
{
    return {m_pText->pszCode != nullptr ? m_pText->pszCode : "", MessageCause::Trouble, what(),
            Message(Language::Chinese)};
}

std::string FormatInputErrorText(const char* pszFormat, const std::vector<std::string>& arguments)
{
    std::string strResult;
    std::size_t nNext = 0;
    // An index past the arguments adds nothing, so a text may name more than it was given.
    const auto Append = [&](std::size_t nIndex) {
        if (nIndex < arguments.size()) {
            strResult += arguments[nIndex];
        }
    };
    for (const char* p = pszFormat; *p != '\0'; ++p) {
        if (p[0] != '%') {
            strResult += *p;
        } else if (p[1] == '%') {
            strResult += '%';
            ++p;
        } else if (p[1] == 's') {
            Append(nNext++);
            // A numbered argument leaves nNext alone: "%2$s" appends arguments[1], and a later
            // "%s" still takes the next in turn.
            ++p;
        } else if (p[1] >= '1' && p[1] <= '9' && p[2] == '$' && p[3] == 's') {
            Append(static_cast<std::size_t>(p[1] - '1'));
            p += 3;
        } else {
            strResult += *p;
        }
    }
    return strResult;
}

}  // namespace corva
