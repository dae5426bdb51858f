#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "core/base/Texts.h"

namespace corva {

// What a kind of JSON file (a project, a manifest) may be, and the texts it is refused with;
// each text names the file first.
struct JsonFileKind {
    std::size_t nMaxBytes;
    const texts::InputErrorText* pUnreadable;  // the file
    const texts::InputErrorText* pTooLarge;    // the file, the limit in KiB
    const texts::InputErrorText* pTooDeep;     // the file
    const texts::InputErrorText* pEncoding;    // the file, the encoding
    const texts::InputErrorText* pNotUtf8;     // the file, the byte in hex, line, column
    const texts::InputErrorText* pHugeNumber;  // where, the number as written: one beyond any double
};

// Reads a JSON file strictly: a regular file only, read no further than the kind's limit, UTF-8,
// no key twice in one object, nested no deeper than a project or a manifest is. Every fault is a
// CInputError naming the file and, where there is one, the key ("rows[2].offset"); no library
// exception leaves it.
nlohmann::json ReadJsonFile(const std::string& strPath, const JsonFileKind& kind);

}  // namespace corva
