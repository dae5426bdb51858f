#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTimer>

class QFileDialog;
class QMessageBox;

namespace corva::uitest {

// Answers the real modal windows that the code under test opens, as a user would, so that no test
// hangs in a modal loop: a message box is confirmed (Yes where it asks, else OK); a file dialog gets
// the next queued answer, a path typed into its name field, or Cancel when none is left. A window
// that stays open after its answer is cancelled after a while. Everything answered is recorded.
class CModalAnswerer : public QObject {
    Q_OBJECT

public:
    enum class Kind { Message, OpenFile, SaveFile, Stuck };

    struct Seen {
        Kind kind;
        QString strText;  // message text; for file dialogs the proposed file name
        QStringList nameFilters;
        QString strDefaultSuffix;
        bool bConfirmsOverwrite = false;
        bool bOkOnly = false;  // a message box whose one button is OK
        QString strDirectory;  // file dialogs: the folder it opened in
    };

    CModalAnswerer();

    void QueueFile(const QString& strPath) { m_answers.enqueue(strPath); }
    // Made in place: mingw's GCC 12 at -O3 takes the destroyed empty temporary for an uninitialised string.
    void QueueCancel() { m_answers.emplaceBack(); }
    // The button the next message box that has it gets, in place of Yes or OK; given a delay, it is
    // clicked that long after the box opened, as by a user who reads it first.
    void QueueButton(int nStandardButton, int nDelayMs = 0)
    {
        m_buttons.enqueue(nStandardButton);
        m_delays.enqueue(nDelayMs);
    }

    const QList<Seen>& AllSeen() const { return m_seen; }
    QStringList Messages() const;
    void Clear() { m_seen.clear(); }

private:
    void Poll();
    void AnswerMessage(QMessageBox* pBox);
    void AnswerFileDialog(QFileDialog* pDialog);

    QTimer m_timer;
    QQueue<std::optional<QString>> m_answers;
    QQueue<int> m_buttons;
    QQueue<int> m_delays;
    QList<Seen> m_seen;
    QPointer<QWidget> m_pAnswered;
    int m_nPollsSinceAnswer = 0;
    int m_nDelayPolls = 0;
};

}  // namespace corva::uitest
