#include "ui/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

namespace corva {

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c)
{
    const long long n = static_cast<long long>(a) * b;
    return static_cast<int>((n >= 0 ? n + c / 2 : n - c / 2) / c);
}

// The average width of the 52 Latin letters, rounded. A font's own average width is no good here:
// CJK faces count their ideographs in it, which would make the dialog about twice as wide.
int AverageCharWidth(const QFontMetrics& fm)
{
    static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int nLetters = static_cast<int>(kLetters.size());
    return (fm.horizontalAdvance(kLetters) + nLetters / 2) / nLetters;
}

}  // namespace

CDialogUnits::CDialogUnits(int nBaseX, int nBaseY) : m_nBaseX(nBaseX), m_nBaseY(nBaseY) {}

CDialogUnits::CDialogUnits(const QFontMetrics& fm) : CDialogUnits(AverageCharWidth(fm), fm.height()) {}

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
