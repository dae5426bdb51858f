#include "ui/DialogFont.h"

#include <QStringList>
#include <QSysInfo>

namespace corva {

QFont DialogFont(const char* pszFace, int nPoints)
{
    // Systems without the template's face often list it under its English name. Elsewhere a Ming
    // face of the same metrics (half-width Latin, a line as high as an ideograph) lays the template
    // out as the template's face does: the dialog's units, and so its size, follow the face. Not on
    // Windows, which has the template's face; wine, which lacks it, draws this one larger than it
    // measures it, so that texts run out of their boxes. The Noto CJK faces, a line half as high
    // again, are the last resort.
    QStringList families = {QString::fromUtf8(pszFace), QStringLiteral("NSimSun")};
    if (QSysInfo::productType() != QLatin1String("windows")) {
        families << kMingFace;
    }
    families << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("Noto Serif CJK SC");
    QFont font;
    font.setFamilies(families);
    font.setPointSize(nPoints);
    return font;
}

}  // namespace corva
