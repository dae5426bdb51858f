#include "core/dialog/DialogTemplate.h"

#include <array>

#include "core/base/Texts.h"

namespace corva {

namespace {

constexpr ControlTemplate kControls[] = {
    {1000, ControlKind::PushButton, "打开", 500, 60, 24, 14, 0},  // open button, row 1
    {1018, ControlKind::Label, "文件1: ", 8, 62, 35, 9, kAlignRight},  // label, row 1
    {1019, ControlKind::Label, "文件2: ", 8, 80, 35, 9, kAlignRight},  // label, row 2
    {1020, ControlKind::Label, "文件3: ", 8, 98, 35, 9, kAlignRight},  // label, row 3
    {1021, ControlKind::Label, "文件4: ", 8, 116, 35, 9, kAlignRight},  // label, row 4
    {1002, ControlKind::Edit, "", 202, 61, 294, 12, kReadOnly},  // path field, row 1
    {1003, ControlKind::Edit, "", 202, 79, 294, 12, kReadOnly},  // path field, row 2
    {1004, ControlKind::Edit, "", 202, 97, 294, 12, kReadOnly},  // path field, row 3
    {1005, ControlKind::Edit, "", 202, 115, 294, 12, kReadOnly},  // path field, row 4
    {1001, ControlKind::PushButton, "打开", 500, 78, 24, 14, 0},  // open button, row 2 (`m_btnOpen2`)
    {1006, ControlKind::PushButton, "打开", 500, 96, 24, 14, 0},  // open button, row 3
    {1007, ControlKind::PushButton, "打开", 500, 114, 24, 14, 0},  // open button, row 4
    {1016, ControlKind::PushButton, "输出", 512, 12, 24, 17, 0},  // output button
    {1017, ControlKind::Edit, "", 202, 133, 294, 12, kReadOnly},  // path field, row 5
    {1022, ControlKind::Label, "文件5: ", 8, 134, 35, 9, kAlignRight},  // label, row 5
    {1023, ControlKind::PushButton, "增加", 102, 17, 38, 24, 0},  // add a row
    {1025, ControlKind::PushButton, "删除", 145, 17, 38, 24, 0},  // delete the last row
    {1026, ControlKind::Edit, "", 47, 61, 91, 12, kAlignCenter},  // offset field, row 1 (`m_editOffset`)
    {1027, ControlKind::Edit, "", 140, 61, 59, 12, kAlignCenter|kReadOnly},  // size field, row 1
    {1024, ControlKind::Label, "文件6: ", 8, 152, 35, 9, kAlignRight},  // label, row 6
    {1028, ControlKind::Label, "文件7: ", 8, 170, 35, 9, kAlignRight},  // label, row 7
    {1029, ControlKind::Label, "文件8: ", 8, 188, 35, 9, kAlignRight},  // label, row 8
    {1030, ControlKind::Edit, "", 47, 79, 91, 12, kAlignCenter},  // offset field, row 2
    {1031, ControlKind::Edit, "", 140, 79, 59, 12, kAlignCenter|kReadOnly},  // size field, row 2
    {1032, ControlKind::Edit, "", 47, 97, 91, 12, kAlignCenter},  // offset field, row 3
    {1033, ControlKind::Edit, "", 140, 97, 59, 12, kAlignCenter|kReadOnly},  // size field, row 3
    {1034, ControlKind::Edit, "", 47, 115, 91, 12, kAlignCenter},  // offset field, row 4
    {1035, ControlKind::Edit, "", 140, 115, 59, 12, kAlignCenter|kReadOnly},  // size field, row 4
    {1036, ControlKind::Edit, "", 47, 133, 91, 12, kAlignCenter},  // offset field, row 5
    {1037, ControlKind::Edit, "", 140, 133, 59, 12, kAlignCenter|kReadOnly},  // size field, row 5
    {1038, ControlKind::Edit, "", 47, 151, 91, 12, kAlignCenter},  // offset field, row 6
    {1039, ControlKind::Edit, "", 140, 151, 59, 12, kAlignCenter|kReadOnly},  // size field, row 6
    {1040, ControlKind::Edit, "", 47, 169, 91, 12, kAlignCenter},  // offset field, row 7
    {1041, ControlKind::Edit, "", 140, 169, 59, 12, kAlignCenter|kReadOnly},  // size field, row 7
    {1042, ControlKind::Edit, "", 47, 187, 91, 12, kAlignCenter},  // offset field, row 8
    {1043, ControlKind::Edit, "", 140, 187, 59, 12, kAlignCenter|kReadOnly},  // size field, row 8
    {1044, ControlKind::Edit, "", 202, 151, 294, 12, kReadOnly},  // path field, row 6
    {1045, ControlKind::Edit, "", 202, 169, 294, 12, kReadOnly},  // path field, row 7
    {1046, ControlKind::Edit, "", 202, 187, 294, 12, kReadOnly},  // path field, row 8
    {1047, ControlKind::Edit, "", 227, 14, 282, 12, kReadOnly},  // output path field
    {1048, ControlKind::PushButton, "打开", 500, 132, 24, 14, 0},  // open button, row 5
    {1049, ControlKind::PushButton, "打开", 500, 150, 24, 14, 0},  // open button, row 6
    {1050, ControlKind::PushButton, "打开", 500, 168, 24, 14, 0},  // open button, row 7
    {1051, ControlKind::PushButton, "打开", 500, 186, 24, 14, 0},  // open button, row 8
    {1052, ControlKind::Label, "输出文件：", 188, 17, 35, 8, 0},  // label of field 1047; status texts are written into it
    {IDC_STATIC, ControlKind::Label, "大小", 157, 49, 40, 8, 0},  // heading over the size fields
    {IDC_STATIC, ControlKind::Label, "目录", 287, 50, 40, 8, 0},  // heading over the path fields
    {1058, ControlKind::Label, "对齐字节数:", 294, 34, 46, 9, 0},  // label of field 1053
    {1053, ControlKind::Edit, "", 341, 33, 23, 12, kAlignCenter},  // alignment field (`m_editAlign`)
    {1055, ControlKind::Label, "偏移", 48, 50, 87, 8, kAlignCenter},  // heading over the offset fields; the edit hint is written into it
    {1056, ControlKind::Label, "SYSINFO地址:", 7, 15, 41, 16, 0},  // label of field 1054
    {1054, ControlKind::Edit, "", 48, 14, 49, 12, kAlignCenter},  // SYSINFO address field (`m_editSysInfoAddr`)
    {1060, ControlKind::Label, "SYSINFO间隔:", 7, 34, 41, 16, 0},  // label of field 1061
    {1061, ControlKind::Edit, "", 48, 33, 49, 12, kAlignCenter},  // SYSINFO interval field (`m_editSysInfoGap`)
    {1057, ControlKind::ComboBox, "", 227, 33, 56, 30, 0},  // chip-platform combo (`m_comboPlatform`)
    {1059, ControlKind::Label, "芯片平台:", 187, 34, 38, 8, 0},  // label of combo 1057
    {1062, ControlKind::PushButton, "导入 Fastboot.bin", 374, 31, 70, 17, 0},  // fastboot import (`m_btnFastboot`); disabled at start
    {1063, ControlKind::ComboBox, "", 489, 33, 47, 30, 0},  // packing-mode combo (`m_comboPackMode`); disabled at start
    {1064, ControlKind::Label, "打包模式:", 448, 34, 38, 8, 0},  // label of combo 1063
};

constexpr DialogTemplate kDialog = {
    IDD_CORVA_DIALOG, texts::kCaption, texts::kDialogFont, texts::kDialogFontPoints, 545, 218, kControls,
};

}  // namespace

const DialogTemplate& CorvaDialogTemplate()
{
    return kDialog;
}

bool IsDisabledAtStart(int nId)
{
    return nId == IDC_BTN_FASTBOOT || nId == IDC_COMBO_PACKMODE;
}

bool IsKeyReportingField(int nId)
{
    return nId == IDC_EDIT_ALIGN || nId == IDC_EDIT_SYSINFO_ADDR || nId == IDC_EDIT_SYSINFO_GAP ||
           RowIndexOf(kRowOffsetIds, nId) >= 0;
}

bool ReportsEnterOnly(int nId)
{
    return nId == IDC_EDIT_ALIGN;
}

}  // namespace corva
