/*
 * Lets a user type or browse for a path and hands it on as a standard string. AddFileField builds
 * the widgets and wires the button to BrowseIntoField, which writes its choice into the field, so
 * the field's text is the one place where the path is kept for PathInField to read.
 */
#include "ui/FileFields.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/base/Texts.h"
#include "ui/QtText.h"

namespace corva {

void BrowseIntoField(QWidget* pParent, QLineEdit& field, const QStringList& filters, const QString& strFolder)
{
    const bool bFolder = filters.isEmpty();
    QFileDialog dlg(pParent);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(bFolder ? QFileDialog::Directory : QFileDialog::ExistingFile);
    if (bFolder) {
        dlg.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dlg.setNameFilters(filters);
    }
    const QString strText = field.text().trimmed();
    // With filters, C:/out/a.bin opens the dialog in C:/out; without them the text is itself a
    // folder and is used whole.
    const QString strStart = strText.isEmpty() ? strFolder : bFolder ? strText : QFileInfo(strText).absolutePath();
    if (!strStart.isEmpty()) {
        dlg.setDirectory(strStart);
    }
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
        field.setText(QDir::toNativeSeparators(dlg.selectedFiles().constFirst()));
    }
}

std::optional<std::string> PathInField(const QLineEdit& field)
{
    const QString strText = field.text().trimmed();
    if (strText.isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(strText).toStdString();
}

QLineEdit* AddFileField(QWidget* pParent, QGridLayout& grid, int nRow, const char* pszLabel, const QStringList& filters,
                        const QString& strFolder)
{
    auto* pLabel = new QLabel(ToQt(pszLabel), pParent);
    auto* pField = new QLineEdit(pParent);
    pLabel->setBuddy(pField);
    auto* pBrowse = new QPushButton(ToQt(texts::kCheckBrowse), pParent);
    // In a QDialog a push button is auto-default, and with focus it would take Enter from the
    // dialog's default button.
    pBrowse->setAutoDefault(false);
    // The click comes after this function has returned, so filters and strFolder are captured by
    // copy.
    QObject::connect(pBrowse, &QPushButton::clicked, pParent,
                     [pParent, pField, filters, strFolder] { BrowseIntoField(pParent, *pField, filters, strFolder); });
    grid.addWidget(pLabel, nRow, 0);
    grid.addWidget(pField, nRow, 1);
    grid.addWidget(pBrowse, nRow, 2);
    return pField;
}

}  // namespace corva
