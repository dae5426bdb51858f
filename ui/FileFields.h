#pragma once

#include <optional>
#include <string>

#include <QString>
#include <QStringList>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace corva {

// A file dialog for the field, starting where its path is, else in strFolder; the chosen path
// goes into the field in the system's separators. Empty filters ask for a folder.
void BrowseIntoField(QWidget* pParent, QLineEdit& field, const QStringList& filters, const QString& strFolder);

// The path the field names, in the system's separators; nothing when it is blank.
std::optional<std::string> PathInField(const QLineEdit& field);

// A row of the grid: the label, a new field and a browse button that calls BrowseIntoField, made
// in that order so that Tab goes from a field to its button and on to the next row.
QLineEdit* AddFileField(QWidget* pParent, QGridLayout& grid, int nRow, const char* pszLabel, const QStringList& filters,
                        const QString& strFolder);

}  // namespace corva
