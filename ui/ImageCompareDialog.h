#pragma once

#include "core/image/Platform.h"
#include "core/project/ImageComparison.h"
#include "ui/FileTaskDialog.h"

class QTreeWidget;

namespace corva {

class CLayoutMapStrip;
class CPlaces;
class CRecordSettingsFields;

// Two images side by side: the first's map with every part that differs marked, the list of its
// parts with what differs in each, and the first differing bytes of both for the part clicked.
// The layout comes from a project or manifest, else from the first image's records.
class CImageCompareDialog : public CFileTaskDialog {
    Q_OBJECT

public:
    // windowSettings: what the settings fields start with, for an image without a layout file.
    CImageCompareDialog(QWidget* pParent, CPlaces& places, const RecordSettings& windowSettings);

    void SetImages(const QString& strFirst, const QString& strSecond);
    void SetWith(const QString& strPath);
    // Compares off the window's thread; compared() follows once the result is shown.
    void Compare();

    const ImageComparison& Comparison() const { return m_comparison; }
    CLayoutMapStrip& MapStrip() { return *m_pMap; }
    QTreeWidget& PartList() { return *m_pParts; }
    QString BytesText() const;

signals:
    void compared();

private:
    void Run() override { Compare(); }
    void ShowComparison();
    void ShowBytes(int nPart);

    QLineEdit* m_pFirst = nullptr;
    QLineEdit* m_pSecond = nullptr;
    QLineEdit* m_pWith = nullptr;
    CRecordSettingsFields* m_pSettings = nullptr;
    CLayoutMapStrip* m_pMap = nullptr;
    QTreeWidget* m_pParts = nullptr;
    QPlainTextEdit* m_pBytes = nullptr;
    ImageComparison m_comparison;
    // The files compared, which the bytes are read from again.
    std::string m_strFirst;
    std::string m_strSecond;
};

}  // namespace corva
