/*
 * Runs modal message boxes and returns once they close. The text format is set to plain before
 * exec(), so a name such as <b>.bin shows as typed.
 */
#include "ui/MessageBoxes.h"

#include <QPushButton>

namespace corva {

void ShowPlainMessage(QWidget* pParent, const QString& strTitle, const QString& strText)
{
    QMessageBox box(QMessageBox::NoIcon, strTitle, strText, QMessageBox::Ok, pParent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QMessageBox::StandardButton AskQuestion(QWidget* pParent, QMessageBox::Icon icon, const QString& strTitle,
                                        const QString& strText,
                                        std::initializer_list<std::pair<QMessageBox::StandardButton, const char*>> buttons,
                                        QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton escapeButton)
{
    QMessageBox::StandardButtons all;
    for (const auto& [button, pszText] : buttons) {
        all |= button;
    }
    QMessageBox box(icon, strTitle, strText, all, pParent);
    box.setTextFormat(Qt::PlainText);
    // The box is made with all its buttons first, because button() gives null for one it does not
    // hold.
    for (const auto& [button, pszText] : buttons) {
        box.button(button)->setText(QString::fromUtf8(pszText));
    }
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    box.exec();
    // The clicked button is matched by pointer against the caller's list; with no match the answer
    // is the escape button.
    for (const auto& [button, pszText] : buttons) {
        if (box.clickedButton() == box.button(button)) {
            return button;
        }
    }
    return escapeButton;
}

}  // namespace corva
