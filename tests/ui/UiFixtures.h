#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "ui/CorvaDlg.h"

namespace corva::uitest {

// A file of nSize deterministic bytes whose first little-endian word is dwFirstWord; returns its path.
QString MakeBinFile(const QTemporaryDir& dir, const QString& strName, int nSize, quint32 dwFirstWord);
QByteArray ReadFileBytes(const QString& strPath);

QString Text(const CCorvaDlg& dlg, int nId);
// A left click in the middle of the control, as the user gives it.
void Click(CCorvaDlg& dlg, int nId);
// Moves a combo's selection with the keyboard, as the user does; false if the combo ignored it.
bool ChooseItem(CCorvaDlg& dlg, int nId, int nIndex);
// Types into a field with real key events, after moving the focus there.
void TypeInto(CCorvaDlg& dlg, int nId, const QString& strText);
void PressKey(CCorvaDlg& dlg, int nId, Qt::Key key);

}  // namespace corva::uitest
