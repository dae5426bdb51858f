#pragma once

#include <map>
#include <vector>

#include <QDialog>

#include "core/CorvaLogic.h"
#include "core/DialogTemplate.h"
#include "core/WindowServices.h"
#include "ui/DialogUnits.h"

class QTimer;

namespace corva {

// The main dialog: its controls are made from dialog template 102, its events go to the logic's
// message map, and it serves the logic's window operations with Qt.
class CCorvaDlg : public QDialog, public IWindowServices {
    Q_OBJECT

public:
    explicit CCorvaDlg(QWidget* pParent = nullptr);
    ~CCorvaDlg() override;

    CCorvaLogic& Logic() { return m_logic; }
    const CDialogUnits& Units() const { return m_units; }
    // The widget of a control id; nullptr for an id the template does not have.
    QWidget* Control(int nId) const;
    // Every widget made from the template, in template order (the tab order).
    const std::vector<QWidget*>& TemplateWidgets() const { return m_widgets; }

    // IWindowServices
    std::string GetDlgItemText(int nId) const override;
    void SetDlgItemText(int nId, const std::string& strText) override;
    int GetDlgItemInt(int nId) const override;
    void SetDlgItemInt(int nId, int nValue) override;
    void ShowWindow(int nId, bool bShow) override;
    void EnableWindow(int nId, bool bEnable) override;
    bool IsWindowEnabled(int nId) const override;
    bool IsWindowVisible(int nId) const override;
    void AddComboItem(int nId, const std::string& strText) override;
    void SetCurSel(int nId, int nIndex) override;
    int GetCurSel(int nId) const override;
    void MessageBox(const std::string& strText) override;
    std::optional<FileDialogResult> FileDialog(const FileDialogRequest& request) override;
    void SetTimer(int nTimerId, unsigned nMs) override;
    void KillTimer(int nTimerId) override;
    void Sleep(unsigned nMs) override;
    void PostEditKey(int nId, int nKey) override;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    QWidget* CreateControl(const ControlTemplate& ctl);
    void ConnectControl(int nId, QWidget* pWidget);

    CDialogUnits m_units;
    std::vector<QWidget*> m_widgets;
    std::map<int, QWidget*> m_controls;
    std::map<int, QTimer*> m_timers;
    CCorvaLogic m_logic;
};

}  // namespace corva
