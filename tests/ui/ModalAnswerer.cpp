#include "ModalAnswerer.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace corva::uitest {

namespace {

constexpr int kPollMs = 10;
constexpr int kStuckPolls = 200;

}  // namespace

CModalAnswerer::CModalAnswerer()
{
    // Only Qt's own file dialog can be answered from here; a platform's native one would hang the test.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &CModalAnswerer::Poll);
    m_timer.start();
}

QStringList CModalAnswerer::Messages() const
{
    QStringList messages;
    for (const Seen& seen : m_seen) {
        if (seen.kind == Kind::Message) {
            messages << seen.strText;
        }
    }
    return messages;
}

void CModalAnswerer::Poll()
{
    QWidget* pModal = QApplication::activeModalWidget();
    if (!pModal) {
        return;
    }
    if (pModal == m_pAnswered) {
        if (++m_nPollsSinceAnswer == kStuckPolls + m_nDelayPolls) {
            m_seen.append({Kind::Stuck, pModal->windowTitle(), {}, {}, false, false, {}});
            QTimer::singleShot(0, pModal, [pModal] { static_cast<QDialog*>(pModal)->reject(); });
        }
        return;
    }
    m_pAnswered = pModal;
    m_nPollsSinceAnswer = 0;
    m_nDelayPolls = 0;
    // Answered from a fresh event: the answer may open a nested modal window (the question before
    // a file is replaced), which this timer must still be free to answer.
    if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
        AnswerMessage(pBox);
    } else if (auto* pDialog = qobject_cast<QFileDialog*>(pModal)) {
        AnswerFileDialog(pDialog);
    }
}

void CModalAnswerer::AnswerMessage(QMessageBox* pBox)
{
    const bool bOkOnly = pBox->buttons().size() == 1 && pBox->button(QMessageBox::Ok);
    m_seen.append({Kind::Message, pBox->text(), {}, {}, false, bOkOnly, {}});
    QAbstractButton* pQueued = nullptr;
    int nDelayMs = 0;
    if (!m_buttons.isEmpty() && pBox->button(static_cast<QMessageBox::StandardButton>(m_buttons.head()))) {
        pQueued = pBox->button(static_cast<QMessageBox::StandardButton>(m_buttons.dequeue()));
        nDelayMs = m_delays.dequeue();
    }
    // A box answered late is not stuck while it waits for its answer.
    m_nDelayPolls = nDelayMs / kPollMs;
    QTimer::singleShot(nDelayMs, pBox, [pBox, pQueued] {
        if (pQueued) {
            pQueued->click();
            return;
        }
        QAbstractButton* pButton = pBox->button(QMessageBox::Yes);
        if (!pButton) {
            pButton = pBox->button(QMessageBox::Ok);
        }
        if (pButton) {
            pButton->click();
        } else {
            pBox->reject();
        }
    });
}

void CModalAnswerer::AnswerFileDialog(QFileDialog* pDialog)
{
    // The name field, as the user sees it; selectFile() does not write into it while it has focus.
    auto* pNameEdit = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const bool bSave = pDialog->acceptMode() == QFileDialog::AcceptSave;
    m_seen.append({bSave ? Kind::SaveFile : Kind::OpenFile, pNameEdit ? pNameEdit->text() : QString(),
                   pDialog->nameFilters(), pDialog->defaultSuffix(),
                   !pDialog->testOption(QFileDialog::DontConfirmOverwrite), false, pDialog->directory().absolutePath()});
    const std::optional<QString> answer = m_answers.isEmpty() ? std::nullopt : m_answers.dequeue();
    QTimer::singleShot(0, pDialog, [pDialog, pNameEdit, answer] {
        if (!answer) {
            pDialog->reject();
            return;
        }
        if (pNameEdit) {
            pNameEdit->setText(*answer);
        } else {
            pDialog->selectFile(*answer);
        }
        static_cast<QDialog*>(pDialog)->accept();
    });
}

}  // namespace corva::uitest
