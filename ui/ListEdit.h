#pragma once

#include <QLineEdit>

#include "core/dialog/WindowServices.h"

namespace corva {

// An entry field that reports its keys to the dialog: every key-down, auto-repeats included, is
// posted as WM_EDIT_KEY with 13 for Enter and 0 for any other key (the alignment field posts Enter
// only); Tab, Shift+Tab and a modifier alone are not reported. The report is posted, so the field takes the key first and the dialog handles it after.
// Single-line: Enter inserts no line break.
class CListEdit : public QLineEdit {
    Q_OBJECT

public:
    CListEdit(int nId, IWindowServices& wnd, QWidget* pParent);

    int Id() const { return m_nId; }

protected:
    // Keys are seen here rather than in keyPressEvent, which never receives Tab.
    bool event(QEvent* pEvent) override;

private:
    int m_nId;
    IWindowServices& m_wnd;
};

}  // namespace corva
