#pragma once

#include <string>

#include <QString>

namespace corva {

// The core's UTF-8 texts as Qt takes them.
QString ToQt(const std::string& str);
QString ToQt(const char* psz);
// A message's text, whose file names may hold bytes that are not UTF-8: those show as such.
QString MessageText(const std::string& str);

}  // namespace corva
