#pragma once

#include <initializer_list>
#include <utility>

#include <QMessageBox>
#include <QString>

namespace corva {

// A box with the text and one OK button, no icon. The text is never read as markup: file names
// go into it.
void ShowPlainMessage(QWidget* pParent, const QString& strTitle, const QString& strText);

// A question with the given buttons, each with its text; Enter takes the default, Escape the
// escape button. Returns the button clicked, the escape button when the box was closed.
QMessageBox::StandardButton AskQuestion(QWidget* pParent, QMessageBox::Icon icon, const QString& strTitle,
                                        const QString& strText,
                                        std::initializer_list<std::pair<QMessageBox::StandardButton, const char*>> buttons,
                                        QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton escapeButton);

}  // namespace corva
