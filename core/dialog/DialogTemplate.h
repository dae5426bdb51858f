#pragma once

#include <span>

#include "core/dialog/ControlIds.h"

// Dialog template 102 as data: the one source of the controls for the Qt window and the headless one.
namespace corva {

enum class ControlKind { PushButton, Label, Edit, ComboBox };

enum ControlStyle : unsigned {
    kAlignRight = 1U << 0,
    kAlignCenter = 1U << 1,
    kReadOnly = 1U << 2,
};

struct ControlTemplate {
    int nId;
    ControlKind kind;
    const char* pszText;
    int x;
    int y;
    int cx;
    int cy;
    unsigned nStyle;
};

struct DialogTemplate {
    int nId;
    const char* pszCaption;
    const char* pszFont;
    int nFontPoints;
    int cx;
    int cy;
    std::span<const ControlTemplate> controls;  // template order, which is the tab order
};

const DialogTemplate& CorvaDialogTemplate();

// Controls that start disabled; everything else starts enabled.
bool IsDisabledAtStart(int nId);

// The eleven fields that report keys to the dialog.
bool IsKeyReportingField(int nId);

// Of those, the alignment field reports Enter only.
bool ReportsEnterOnly(int nId);

}  // namespace corva
