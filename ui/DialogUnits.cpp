#include "ui/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>

namespace corva {

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c)
{
    const long long n = static_cast<long long>(a) * b;
    return static_cast<int>((n >= 0 ? n + c / 2 : n - c / 2) / c);
}

// The average width of the 52 Latin letters, from their unhinted advances, rounded once: a
// half-width face of 15 pixels is 8 wide, as the template was drawn, however the engine hints a
// 7.5-pixel advance. A font's own average width is no good here: CJK faces count their
// ideographs in it, which would make the dialog about twice as wide.
int AverageCharWidth(QFont font)
{
    static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    font.setHintingPreference(QFont::PreferNoHinting);
    return qRound(QFontMetricsF(font).horizontalAdvance(kLetters) / static_cast<qreal>(kLetters.size()));
}

}  // namespace

CDialogUnits::CDialogUnits(int nBaseX, int nBaseY) : m_nBaseX(nBaseX), m_nBaseY(nBaseY) {}

CDialogUnits::CDialogUnits(const QFont& font) : CDialogUnits(AverageCharWidth(font), QFontMetrics(font).height()) {}

int CDialogUnits::MapX(int x) const
{
    return MulDiv(x, m_nBaseX, 4);
}

int CDialogUnits::MapY(int y) const
{
    return MulDiv(y, m_nBaseY, kDialogUnitsPerLine);
}

QRect CDialogUnits::MapRect(int x, int y, int cx, int cy) const
{
    const int nLeft = MapX(x);
    const int nTop = MapY(y);
    return {nLeft, nTop, MapX(x + cx) - nLeft, MapY(y + cy) - nTop};
}

QSize CDialogUnits::MapSize(int cx, int cy) const
{
    return {MapX(cx), MapY(cy)};
}

}  // namespace corva
