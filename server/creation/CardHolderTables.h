#pragma once
// The card-holder tables of a database being moved to another engine: the
// creation script does not make them, so each is made in the target from
// the field list the table designer stored in Table_List, with the
// designer's own DDL.
#include <QList>
#include <QString>

namespace prismara {

class Tx11AdoConnection;

struct CopiedTable {
    QString source;  // the source catalogue's spelling
    QString target;  // the target catalogue's spelling
};

// Makes in target every table the source's Table_List names that the
// target lacks and the source has, inside the caller's transaction. A
// source column the stored field list lacks (or a table without one) gets
// its type from the source's catalogue, so no column is left behind.
// Returns the tables made. Throws sql::SqlError.
QList<CopiedTable> CreateCardHolderTables(Tx11AdoConnection& source, Tx11AdoConnection& target);

} // namespace prismara
