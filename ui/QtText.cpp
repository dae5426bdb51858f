/*
 * Converts UTF-8 text to QString; message text goes through ShownText first, with control
 * characters kept.
 */
#include "ui/QtText.h"

#include "core/base/ShownText.h"

namespace corva {

QString ToQt(const std::string& str)
{
    return QString::fromStdString(str);
}

QString ToQt(const char* psz)
{
    return QString::fromUtf8(psz);
}

QString MessageText(const std::string& str)
{
    return ToQt(ShownText(str, ControlChars::Kept));
}

}  // namespace corva
