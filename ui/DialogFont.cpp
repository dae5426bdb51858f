#include "ui/DialogFont.h"

#include <QStringList>

namespace corva {

QFont DialogFont(const char* pszFace, int nPoints)
{
    // Systems without the template's face often list it under its English name; elsewhere the
    // Noto CJK faces cover the Simplified Chinese texts.
    QFont font;
    font.setFamilies({QString::fromUtf8(pszFace), QStringLiteral("NSimSun"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Noto Serif CJK SC")});
    font.setPointSize(nPoints);
    return font;
}

}  // namespace corva
