#pragma once
#include <QString>
#include <QStringList>

namespace prismara {

// The name filters of a file dialog from the "Description|*.a;*.b|..."
// form the forms are written with: "Description (*.a *.b)". A pattern list
// already shown in a description is replaced by the real one.
QStringList FileDialogFilters(const QString& filter);

// An open-file dialog over the active window. True, with the chosen file in
// fileName, when the user confirms; a typed name without extension gets
// defaultExtension ("XLS" or ".xls"; the file's own letter case is found).
bool ChooseOpenFile(QString& fileName, const QString& defaultExtension, const QString& filter);

} // namespace prismara
