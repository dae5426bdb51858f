#include "ui/DialogFont.h"

#include <QStringList>

namespace corva {

QFont DialogFont(const char* pszFace, int nPoints)
{
    // Systems without the template's face often list it under its English name. Elsewhere a Ming
    // face of the same metrics (half-width Latin, a line as high as an ideograph) lays the template
    // out as the template's face does: the dialog's units, and so its size, follow the face. The
    // Noto CJK faces, a line half as high again, are the last resort.
    QFont font;
    font.setFamilies({QString::fromUtf8(pszFace), QStringLiteral("NSimSun"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    font.setPointSize(nPoints);
    // Advances as the face gives them, not hinted to whole pixels: the dialog's texts then take
    // the same room on every engine that honours it (a Latin letter of a 15-pixel Ming face 7.5).
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

}  // namespace corva
