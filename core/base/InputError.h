#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/Message.h"
#include "core/base/Texts.h"

namespace corva {

// One value an input error names: a text shown as it is in either language (a file, a key, a
// value as given), or a word of each language (a kind of value, an encoding).
class CErrorArgument {
public:
    CErrorArgument(std::string strText) : m_strText(std::move(strText)) {}
    CErrorArgument(const char* pszText) : m_strText(pszText) {}
    CErrorArgument(const texts::InputErrorText& word) : m_pWord(&word) {}

    std::string In(Language language) const;

private:
    std::string m_strText;
    const texts::InputErrorText* m_pWord = nullptr;
};

// Input that cannot be taken as given (a project file, a value typed as text): which text, and
// the values it names, the first of them where the value came from. what() is the English line,
// which corva-cli reports as a usage error; the window shows Message(Language::Chinese).
class CInputError : public std::runtime_error {
public:
    CInputError(const texts::InputErrorText& text, std::vector<CErrorArgument> arguments);

    const texts::InputErrorText& Text() const { return *m_pText; }
    const std::vector<CErrorArgument>& Arguments() const { return m_arguments; }
    std::string Message(Language language) const;
    // Both languages with the text's code; input that cannot be taken is trouble, never a rule.
    corva::Message AsMessage() const;

private:
    const texts::InputErrorText* m_pText;
    std::vector<CErrorArgument> m_arguments;
};

// An input error text with its arguments: "%s" is the next argument, "%N$s" the Nth (from 1),
// "%%" a percent sign; anything else is copied as it stands.
std::string FormatInputErrorText(const char* pszFormat, const std::vector<std::string>& arguments);

}  // namespace corva
