#pragma once

#include <array>

#include "core/image/Platform.h"

// Control ids of dialog template 102; the numbers are the ids the window and the tests use.
namespace corva {

inline constexpr int IDD_CORVA_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDC_STATIC = -1;

inline constexpr int IDC_BTN_OUTPUT = 1016;
inline constexpr int IDC_BTN_ADD = 1023;
inline constexpr int IDC_BTN_DELETE = 1025;
inline constexpr int IDC_BTN_FASTBOOT = 1062;
inline constexpr int IDC_EDIT_OUTPUT_PATH = 1047;
inline constexpr int IDC_LABEL_OUTPUT = 1052;
inline constexpr int IDC_EDIT_ALIGN = 1053;
inline constexpr int IDC_EDIT_SYSINFO_ADDR = 1054;
inline constexpr int IDC_LABEL_OFFSET = 1055;
inline constexpr int IDC_COMBO_PLATFORM = 1057;
inline constexpr int IDC_EDIT_SYSINFO_GAP = 1061;
inline constexpr int IDC_COMBO_PACKMODE = 1063;

// The five controls of each row, by row index (row n is index n - 1).
inline constexpr std::array<int, kMaxRows> kRowLabelIds = {1018, 1019, 1020, 1021, 1022, 1024, 1028, 1029};
inline constexpr std::array<int, kMaxRows> kRowOffsetIds = {1026, 1030, 1032, 1034, 1036, 1038, 1040, 1042};
inline constexpr std::array<int, kMaxRows> kRowSizeIds = {1027, 1031, 1033, 1035, 1037, 1039, 1041, 1043};
inline constexpr std::array<int, kMaxRows> kRowPathIds = {1002, 1003, 1004, 1005, 1017, 1044, 1045, 1046};
inline constexpr std::array<int, kMaxRows> kRowOpenIds = {1000, 1001, 1006, 1007, 1048, 1049, 1050, 1051};

// Timers of the dialog and the message a key-reporting field posts.
inline constexpr int IDT_OFFSET_SHIFT = 1;
inline constexpr int IDT_OFFSET_RESTORE = 2;
inline constexpr unsigned kOffsetShiftMs = 400;
inline constexpr unsigned kOffsetRestoreMs = 500;
inline constexpr unsigned kAlignLabelPauseMs = 300;
inline constexpr unsigned kRowCopyPauseMs = 100;
inline constexpr int WM_USER = 0x0400;
inline constexpr int WM_EDIT_KEY = WM_USER + 4;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyOther = 0;

// Index of a control id in one of the row tables, or -1.
constexpr int RowIndexOf(const std::array<int, kMaxRows>& ids, int nId)
{
    for (int i = 0; i < kMaxRows; ++i) {
        if (ids[static_cast<std::size_t>(i)] == nId) {
            return i;
        }
    }
    return -1;
}

}  // namespace corva
