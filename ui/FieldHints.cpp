/*
 * Works in two passes over a dialog whose controls already exist: one sets tooltips from a table
 * of control ids, the other recolours read-only line edits found through the dialog template. An
 * id without a widget is passed over in both.
 */
#include "ui/FieldHints.h"

#include <QLineEdit>

#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogTemplate.h"
#include "ui/CorvaDlg.h"

namespace corva {

namespace {

struct FieldTip {
    int nId;
    const char* pszTip;
};

}  // namespace

void ApplyFieldHints(CCorvaDlg& dlg)
{
    std::vector<FieldTip> tips = {
        {IDC_EDIT_SYSINFO_ADDR, texts::kTipSysInfoAddr},
        {IDC_EDIT_SYSINFO_GAP, texts::kTipSysInfoGap},
        {IDC_EDIT_ALIGN, texts::kTipAlign},
        {IDC_COMBO_PLATFORM, texts::kTipPlatform},
    };
    for (int i = 0; i < kMaxRows; ++i) {
        const auto n = static_cast<std::size_t>(i);
        tips.push_back({kRowOffsetIds[n], texts::kTipOffset});
        tips.push_back({kRowPathIds[n], texts::kTipRowDrop});
        tips.push_back({kRowOpenIds[n], texts::kTipRowDrop});
    }
    for (const FieldTip& tip : tips) {
        if (QWidget* pWidget = dlg.Control(tip.nId)) {
            pWidget->setToolTip(QString::fromUtf8(tip.pszTip));
        }
    }

    for (const ControlTemplate& ctl : CorvaDialogTemplate().controls) {
        // The cast gives null for a missing widget as well as for one that is not a line edit, so
        // one test covers both.
        auto* pEdit = qobject_cast<QLineEdit*>(dlg.Control(ctl.nId));
        if (pEdit && (ctl.nStyle & kReadOnly) != 0) {
            // Changing a copy of the field's own palette leaves its text and selection colours as
            // they were.
            QPalette palette = pEdit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            pEdit->setPalette(palette);
        }
    }
}

}  // namespace corva
