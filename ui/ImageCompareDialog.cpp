#include "ui/ImageCompareDialog.h"

#include <optional>
#include <string>

#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "core/base/Texts.h"
#include "ui/FileFields.h"
#include "ui/LayoutMapStrip.h"
#include "ui/MapLegend.h"
#include "ui/Places.h"
#include "ui/QtText.h"
#include "ui/RecordSettingsFields.h"

namespace corva {

namespace {

constexpr int kBytesMinLines = 4;  // a heading and one row of three lines; more when there is room

QStringList ImageFilters()
{
    return {ToQt(texts::kImageFileFilter), ToQt(texts::kAllFilesFilter)};
}

}  // namespace

CImageCompareDialog::CImageCompareDialog(QWidget* pParent, CPlaces& places, const RecordSettings& windowSettings)
    : CFileTaskDialog(pParent, texts::kCompareTitle, texts::kCompareRun)
{
    const QString strFolder = places.Folder(CPlaces::Kind::Output);
    m_pFirst = AddFileField(texts::kCompareFirstLabel, ImageFilters(), strFolder);
    m_pSecond = AddFileField(texts::kCompareSecondLabel, ImageFilters(), strFolder);
    m_pWith = AddFileField(texts::kCheckWithLabel,
                           {ToQt(texts::kProjectFileFilter), ToQt(texts::kManifestFileFilter), ToQt(texts::kAllFilesFilter)},
                           strFolder);
    m_pSettings = new CRecordSettingsFields(this, windowSettings);
    AddBelowFiles(m_pSettings);
    m_pSettings->GiveWayTo(*m_pWith);
    ShortenReport();

    m_pMap = new CLayoutMapStrip(this);
    AddBelowReport(m_pMap);
    AddBelowReport(new CMapLegend(this, CLayoutMapStrip::Legend(true)));
    m_pParts = new QTreeWidget(this);
    m_pParts->setRootIsDecorated(false);
    m_pParts->setHeaderLabels({ToQt(texts::kComparePartHeading), ToQt(texts::kCompareRangeHeading), ToQt(texts::kCompareResultHeading)});
    m_pParts->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pParts->setToolTip(ToQt(texts::kCompareClickPart));
    AddBelowReport(m_pParts, 1);
    m_pBytes = new QPlainTextEdit(this);
    m_pBytes->setReadOnly(true);
    m_pBytes->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pBytes->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_pBytes->setPlaceholderText(ToQt(texts::kCompareClickPart));
    m_pBytes->setMinimumHeight(m_pBytes->fontMetrics().lineSpacing() * kBytesMinLines + 2 * m_pBytes->frameWidth() +
                               static_cast<int>(2 * m_pBytes->document()->documentMargin()));
    AddBelowReport(m_pBytes, 2);

    connect(m_pParts, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* pItem) {
        ShowBytes(pItem ? m_pParts->indexOfTopLevelItem(pItem) : -1);
    });
    // A row clicked on the map selects its part in the list.
    connect(m_pMap, &CLayoutMapStrip::rowClicked, this, [this](int nRow) {
        const std::vector<DiffPart>& parts = m_comparison.diff.parts;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].kind == DiffPartKind::Row && parts[i].id.nRow == nRow) {
                m_pParts->setCurrentItem(m_pParts->topLevelItem(static_cast<int>(i)));
            }
        }
    });
}

void CImageCompareDialog::SetImages(const QString& strFirst, const QString& strSecond)
{
    m_pFirst->setText(strFirst);
    m_pSecond->setText(strSecond);
}

void CImageCompareDialog::SetWith(const QString& strPath)
{
    m_pWith->setText(strPath);
}

QString CImageCompareDialog::BytesText() const
{
    return m_pBytes->toPlainText();
}

void CImageCompareDialog::Compare()
{
    if (IsRunning()) {
        return;
    }
    const std::optional<std::string> first = PathInField(*m_pFirst);
    const std::optional<std::string> second = PathInField(*m_pSecond);
    if (!first || !second) {
        m_comparison = {};
        m_comparison.strError = texts::kCompareNeedsImages;
        ShowComparison();
        return;
    }
    m_strFirst = *first;
    m_strSecond = *second;
    RunOffThread(
        texts::kCompareRunning,
        [this, with = PathInField(*m_pWith), choice = m_pSettings->Choice()] {
            m_comparison = CompareImageFiles(m_strFirst, m_strSecond, with, choice);
        },
        [this] { ShowComparison(); });
}

void CImageCompareDialog::ShowComparison()
{
    m_pParts->clear();
    m_pBytes->clear();
    if (!m_comparison.strError.empty()) {
        ShowResult(MessageText(m_comparison.strError), {});
        m_pMap->SetView({});
        emit compared();
        return;
    }
    if (m_comparison.settings) {
        m_pSettings->Show(m_comparison.settings->settings);
    }
    QStringList lines;
    for (const std::string& strLine : m_comparison.lines) {
        lines << MessageText(strLine);
    }
    const std::vector<DiffPart>& parts = m_comparison.diff.parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto* pItem = new QTreeWidgetItem(m_pParts, {MessageText(m_comparison.partNames[i]), ToQt(ComparePartRange(parts[i])),
                                                     ToQt(ComparePartResult(parts[i]))});
        if (!parts[i].Same()) {
            pItem->setForeground(2, CLayoutMapStrip::DifferenceColor());
        }
    }
    ShowResult(lines.back(), lines);
    m_pMap->SetView(m_comparison.map);
    emit compared();
}

void CImageCompareDialog::ShowBytes(int nPart)
{
    const std::vector<DiffPart>& parts = m_comparison.diff.parts;
    if (nPart < 0 || static_cast<std::size_t>(nPart) >= parts.size()) {
        m_pBytes->clear();
        return;
    }
    const auto i = static_cast<std::size_t>(nPart);
    QStringList lines;
    for (const std::string& strLine : FirstDifferingBytes(m_strFirst, m_strSecond, parts[i], m_comparison.partNames[i])) {
        lines << MessageText(strLine);
    }
    m_pBytes->setPlainText(lines.join(QLatin1Char('\n')));
}

}  // namespace corva
