/*
 * Helpers that let the tests work the dialog as a user does, by mouse and key events sent to a
 * control found by its id, and that make and read back the files it loads.
 */
#include "UiFixtures.h"

#include <QComboBox>
#include <QFile>
#include <QTest>

namespace corva::uitest {

QString MakeBinFile(const QTemporaryDir& dir, const QString& strName, int nSize, quint32 dwFirstWord)
{
    QByteArray bytes(nSize, '\0');
    for (int i = 0; i < nSize; ++i) {
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    }
    // Overwrites the start of the pattern with the word, lowest byte first: 0x11223344 gives 44 33
    // 22 11, and byte 4 keeps its pattern value 0x1F. A file under four bytes takes only what
    // fits.
    for (int i = 0; i < 4 && i < nSize; ++i) {
        bytes[i] = static_cast<char>((dwFirstWord >> (8 * i)) & 0xFF);
    }
    const QString strPath = dir.filePath(strName);
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write fixture %s", qPrintable(strPath));
    }
    return strPath;
}

QByteArray ReadFileBytes(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Text(const CCorvaDlg& dlg, int nId)
{
    return QString::fromStdString(dlg.GetDlgItemText(nId));
}

void Click(CCorvaDlg& dlg, int nId)
{
    QTest::mouseClick(dlg.Control(nId), Qt::LeftButton);
}

// Steps with the arrow keys, so going from item 0 to 2 takes two Downs. A key that leaves the
// index unchanged ends the loop with false, as for an index past the last item.
bool ChooseItem(CCorvaDlg& dlg, int nId, int nIndex)
{
    auto* pCombo = qobject_cast<QComboBox*>(dlg.Control(nId));
    if (!pCombo || !pCombo->isEnabled()) {
        return false;
    }
    pCombo->setFocus();
    while (pCombo->currentIndex() != nIndex) {
        const int nBefore = pCombo->currentIndex();
        QTest::keyClick(pCombo, nBefore < nIndex ? Qt::Key_Down : Qt::Key_Up);
        if (pCombo->currentIndex() == nBefore) {
            return false;
        }
    }
    return true;
}

void TypeInto(CCorvaDlg& dlg, int nId, const QString& strText)
{
    QWidget* pField = dlg.Control(nId);
    pField->setFocus();
    QTest::keyClicks(pField, strText);
}

void PressKey(CCorvaDlg& dlg, int nId, Qt::Key key)
{
    QWidget* pField = dlg.Control(nId);
    pField->setFocus();
    QTest::keyClick(pField, key);
}

}  // namespace corva::uitest
