#pragma once

#include <QFont>

namespace corva {

// The Ming face with the template face's metrics that the set-up installs.
inline constexpr char kMingFace[] = "AR PL UMing CN";

// The dialog's font: the template's face where the system has it, otherwise a face that has the
// CJK glyphs of the dialog's texts, at the template's size.
QFont DialogFont(const char* pszFace, int nPoints);

}  // namespace corva
