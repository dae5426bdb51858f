#pragma once

#include <QRect>
#include <QSize>

class QFontMetrics;

namespace corva {

// A line of the dialog's font is this many vertical dialog units high.
inline constexpr int kDialogUnitsPerLine = 8;

// Dialog units to pixels, as the dialog template means them: a horizontal unit is a quarter of the
// font's average character width, a vertical unit an eighth of its character height.
class CDialogUnits {
public:
    CDialogUnits(int nBaseX, int nBaseY);
    explicit CDialogUnits(const QFontMetrics& fm);

    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }

    int MapX(int x) const;
    int MapY(int y) const;
    // Both corners are mapped, so neighbouring controls meet where their units meet.
    QRect MapRect(int x, int y, int cx, int cy) const;
    QSize MapSize(int cx, int cy) const;

private:
    int m_nBaseX;
    int m_nBaseY;
};

}  // namespace corva
