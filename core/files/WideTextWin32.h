#pragma once

#include <string>
#include <string_view>

// Defined by the Windows file layer, for the Windows code above it.
namespace corva::os {

// Between the UTF-16 of the Windows API and the UTF-8 of the rest of the program.
std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);

}  // namespace corva::os
