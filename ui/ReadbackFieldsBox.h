#pragma once

#include <optional>

#include <QWidget>

#include "core/project/ReadbackFields.h"

class QCheckBox;
class QLineEdit;

namespace corva {

// 回读校验 in the image check: whether the image is a dump read back from a board, where in it the
// image starts, whether the bytes after it go unchecked, and the regions the firmware writes at
// run time. The fields wait until the box is ticked.
class CReadbackFieldsBox : public QWidget {
    Q_OBJECT

public:
    explicit CReadbackFieldsBox(QWidget* pParent);

    // Nothing when the box is not ticked; else the options, or why a field cannot be read.
    std::optional<ReadbackFieldsResult> Fields() const;

    QCheckBox& Readback() { return *m_pReadback; }
    QLineEdit& Base() { return *m_pBase; }
    QCheckBox& TailAny() { return *m_pTailAny; }
    QLineEdit& Ignored() { return *m_pIgnored; }

private:
    QCheckBox* m_pReadback = nullptr;
    QLineEdit* m_pBase = nullptr;
    QCheckBox* m_pTailAny = nullptr;
    QLineEdit* m_pIgnored = nullptr;
};

}  // namespace corva
