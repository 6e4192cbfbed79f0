#pragma once
// Names edited in the list editors' grids themselves: the typed text goes to
// the editor's own save (the name rules, then the server) rather than
// straight into the dataset, so a refused name never stays on show. The
// grid's own delete (Ctrl+Delete) asks first, then uses the editor's delete.
#include <QString>
#include <QStringList>
#include <functional>

namespace prismara {

class TsDBGridMod;

// Called with the edited column's field and the typed text, on the row
// being edited (the dataset's current record).
using GridTextCommit = std::function<void(const QString& field, const QString& text)>;

// Opens the named text columns of the grid to editing in place (double
// click, F2 or typing); the other columns stay read-only.
void EditTextInGrid(TsDBGridMod* grid, const QStringList& editableFields, GridTextCommit commit);

// Ctrl+Delete in the grid: the usual "Delete record?" question (No by
// default), and on Yes
// remove() on the current row. Nothing happens in an empty grid.
void DeleteFromGrid(TsDBGridMod* grid, std::function<void()> remove);
// The question DeleteFromGrid asks, in the current language.
QString DeleteRecordQuestion();

} // namespace prismara
