#pragma once

#include <QWidget>

#include "core/image/Platform.h"
#include "core/project/ImageSettingsChoice.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace corva {

// The platform, mode and SYSINFO fields of a dialog that reads an image on its own, and whether
// the image's records decide them. They start with the window's settings; once the records have
// been read, they show what was taken, so the user sees which platform the image was read as.
class CRecordSettingsFields : public QWidget {
    Q_OBJECT

public:
    CRecordSettingsFields(QWidget* pParent, const RecordSettings& initial);

    ImageSettingsChoice Choice() const;
    // Shows the settings an image was read with.
    void Show(const RecordSettings& settings);
    // A project or manifest named in the field brings its own settings: the fields wait meanwhile.
    void GiveWayTo(QLineEdit& layoutField);

    QComboBox& Platform() { return *m_pPlatform; }
    QComboBox& Mode() { return *m_pMode; }
    QCheckBox& FromRecords() { return *m_pFromRecords; }

private:
    RecordSettings m_base;  // what the fields do not show (the fastboot words)
    QCheckBox* m_pFromRecords = nullptr;
    QComboBox* m_pPlatform = nullptr;
    QComboBox* m_pMode = nullptr;
    QLineEdit* m_pAddr = nullptr;
    QLineEdit* m_pGap = nullptr;
};

}  // namespace corva
