#pragma once
// Stored pictures that a saved change no longer names: a picture replaced by
// a new upload, a cleared picture, a deleted record's pictures. Once the
// change is committed, each such file that no record of a card-holder table
// or Employees names any more is removed from the storage folder.
#include <QString>
#include <QStringList>

namespace prismara {

class Tx11AdoConnection;
namespace dataset { struct Delta; }

// The stored names the delta's modified and deleted rows gave up.
QStringList ReleasedStoredNames(const dataset::Delta& delta);

// Removes the released files of a committed change to table (card-holder
// tables and Employees only) that no record names; answers how many.
int RemoveReleasedFiles(Tx11AdoConnection& conn, const QString& table, const dataset::Delta& delta);

} // namespace prismara
