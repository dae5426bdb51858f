#include "ui/ReadbackFieldsBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/base/Texts.h"
#include "ui/QtText.h"

namespace corva {

CReadbackFieldsBox::CReadbackFieldsBox(QWidget* pParent) : QWidget(pParent)
{
    // Two lines, as the settings fields above: the box, the base and the tail; then the regions.
    auto* pLines = new QVBoxLayout(this);
    pLines->setContentsMargins(0, 0, 0, 0);
    auto* pRow = new QHBoxLayout;
    auto* pIgnoredRow = new QHBoxLayout;
    pLines->addLayout(pRow);
    pLines->addLayout(pIgnoredRow);
    m_pReadback = new QCheckBox(ToQt(texts::kCheckReadbackLabel), this);
    m_pReadback->setToolTip(ToQt(texts::kCheckReadbackTip));
    pRow->addWidget(m_pReadback);
    m_pBase = new QLineEdit(this);
    m_pBase->setPlaceholderText(QStringLiteral("0x00000000"));
    auto* pBaseLabel = new QLabel(ToQt(texts::kCheckReadbackBaseLabel), this);
    pBaseLabel->setBuddy(m_pBase);
    pRow->addWidget(pBaseLabel);
    pRow->addWidget(m_pBase);
    m_pTailAny = new QCheckBox(ToQt(texts::kCheckReadbackTailAny), this);
    pRow->addWidget(m_pTailAny);
    pRow->addStretch(1);
    m_pIgnored = new QLineEdit(this);
    m_pIgnored->setPlaceholderText(QStringLiteral("0x7FF000+0x1000"));
    auto* pIgnoredLabel = new QLabel(ToQt(texts::kCheckReadbackIgnoreLabel), this);
    pIgnoredLabel->setBuddy(m_pIgnored);
    pIgnoredRow->addWidget(pIgnoredLabel);
    pIgnoredRow->addWidget(m_pIgnored, 1);
    for (QWidget* pField : {static_cast<QWidget*>(m_pBase), static_cast<QWidget*>(m_pTailAny),
                            static_cast<QWidget*>(m_pIgnored), static_cast<QWidget*>(pBaseLabel),
                            static_cast<QWidget*>(pIgnoredLabel)}) {
        pField->setEnabled(false);
        connect(m_pReadback, &QCheckBox::toggled, pField, &QWidget::setEnabled);
    }
}

std::optional<ReadbackFieldsResult> CReadbackFieldsBox::Fields() const
{
    if (!m_pReadback->isChecked()) {
        return std::nullopt;
    }
    return ParseReadbackFields({m_pBase->text().toStdString(), m_pTailAny->isChecked(), m_pIgnored->text().toStdString()});
}

}  // namespace corva
