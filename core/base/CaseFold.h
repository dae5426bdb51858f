#pragma once

#include <string>
#include <string_view>

namespace corva {

// Unicode's simple case folding (CaseFolding.txt's C and S mappings): the one code point every
// case of c folds to, c itself when it has no other case. Two names whose folded texts are equal
// are one name to a file system that ignores case.
char32_t FoldedCodePoint(char32_t c);

// UTF-8 text with every code point folded; bytes that are not well-formed UTF-8 stay as they are.
std::string CaseFolded(std::string_view strText);

}  // namespace corva
