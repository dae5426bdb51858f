#include "ui/RecordSettingsFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "ui/QtText.h"

namespace corva {

namespace {

template <std::size_t N>
QComboBox* MakeCombo(QWidget* pParent, const std::array<const char*, N>& items)
{
    auto* pCombo = new QComboBox(pParent);
    for (const char* pszItem : items) {
        pCombo->addItem(ToQt(pszItem));
    }
    return pCombo;
}

QLineEdit* MakeHexField(QWidget* pParent, const char* pszTip)
{
    auto* pField = new QLineEdit(pParent);
    pField->setToolTip(ToQt(pszTip));
    // Room for every digit of "0x" and eight more, at any scale.
    const QMargins margins = pField->textMargins() + pField->contentsMargins();
    pField->setMinimumWidth(pField->fontMetrics().horizontalAdvance(QStringLiteral("0x00000000 ")) + margins.left() +
                            margins.right() + 2 * pField->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, pField));
    return pField;
}

void AddLabelled(QHBoxLayout& row, QWidget* pParent, const char* pszLabel, QWidget* pField)
{
    auto* pLabel = new QLabel(ToQt(pszLabel), pParent);
    pLabel->setBuddy(pField);
    row.addWidget(pLabel);
    row.addWidget(pField);
}

}  // namespace

CRecordSettingsFields::CRecordSettingsFields(QWidget* pParent, const RecordSettings& initial) : QWidget(pParent), m_base(initial)
{
    // Two lines, so that the dialog keeps to narrow screens: how the image is read, then SYSINFO.
    auto* pLines = new QVBoxLayout(this);
    pLines->setContentsMargins(0, 0, 0, 0);
    auto* pRow = new QHBoxLayout;
    auto* pSysInfo = new QHBoxLayout;
    pLines->addLayout(pRow);
    pLines->addLayout(pSysInfo);
    m_pFromRecords = new QCheckBox(ToQt(texts::kSettingsFromRecords), this);
    m_pFromRecords->setToolTip(ToQt(texts::kSettingsFromRecordsTip));
    m_pFromRecords->setChecked(true);
    pRow->addWidget(m_pFromRecords);
    m_pPlatform = MakeCombo(this, texts::kPlatformItems);
    m_pMode = MakeCombo(this, texts::kPackModeItems);
    m_pAddr = MakeHexField(this, texts::kTipSysInfoAddr);
    m_pGap = MakeHexField(this, texts::kTipSysInfoGap);
    AddLabelled(*pRow, this, texts::kSettingsPlatformLabel, m_pPlatform);
    AddLabelled(*pRow, this, texts::kSettingsModeLabel, m_pMode);
    AddLabelled(*pSysInfo, this, texts::kSettingsAddrLabel, m_pAddr);
    AddLabelled(*pSysInfo, this, texts::kSettingsGapLabel, m_pGap);
    pRow->addStretch(1);
    pSysInfo->addStretch(1);
    Show(initial);
}

ImageSettingsChoice CRecordSettingsFields::Choice() const
{
    RecordSettings settings = m_base;
    settings.platform = static_cast<ChipPlatform>(m_pPlatform->currentIndex());
    settings.mode = static_cast<PackMode>(m_pMode->currentIndex());
    settings.nSysInfoAddr = ParseHexText(m_pAddr->text().toStdString());
    settings.nSysInfoGap = ParseHexText(m_pGap->text().toStdString());
    return {settings, m_pFromRecords->isChecked()};
}

void CRecordSettingsFields::Show(const RecordSettings& settings)
{
    m_pPlatform->setCurrentIndex(static_cast<int>(settings.platform));
    m_pMode->setCurrentIndex(static_cast<int>(settings.mode));
    m_pAddr->setText(ToQt(FormatHexText(settings.nSysInfoAddr)));
    m_pGap->setText(ToQt(FormatHexText(settings.nSysInfoGap)));
}

void CRecordSettingsFields::GiveWayTo(QLineEdit& layoutField)
{
    connect(&layoutField, &QLineEdit::textChanged, this, [this](const QString& strText) { setEnabled(strText.trimmed().isEmpty()); });
    setEnabled(layoutField.text().trimmed().isEmpty());
}

}  // namespace corva
