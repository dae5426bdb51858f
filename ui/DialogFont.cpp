#include "ui/DialogFont.h"

#include <QStringList>

namespace corva {

QFont DialogFont(const char* pszFace, int nPoints)
{
    // Systems without the template's face often list it under its English name. Elsewhere AR PL
    // UMing, a Ming face with the same advances (Latin half an em, CJK a full em, line height one
    // em), lays the template's texts out as the template's face does; the Noto CJK faces are wider
    // in Latin and taller, and cover the texts where UMing is missing.
    QFont font;
    font.setFamilies({QString::fromUtf8(pszFace), QStringLiteral("NSimSun"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    font.setPointSize(nPoints);
    return font;
}

}  // namespace corva
