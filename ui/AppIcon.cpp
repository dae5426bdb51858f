#include "ui/AppIcon.h"

#include <QString>

// The resources live in a static library, whose initialiser nothing else references.
static void InitIconResources()
{
    Q_INIT_RESOURCE(corva);
}

namespace corva {

QIcon AppIcon()
{
    InitIconResources();
    QIcon icon;
    for (int nSize : {16, 32, 48}) {
        icon.addFile(QStringLiteral(":/icons/corva-%1.png").arg(nSize), QSize(nSize, nSize));
    }
    return icon;
}

}  // namespace corva
