/*
 * Works out which stored names a change gave up and deletes those files when no record names them
 * any more. The query sees the database as it is at that moment, so the change must already be in
 * place, or the old row would still keep its file.
 */
#include "server/documents/ReplacedFiles.h"

#include "framework/data/Tx11AdoConnection.h"
#include "platform/dataset/Delta.h"
#include "server/core/TableRights.h"
#include "server/documents/RecordFiles.h"
#include "server/documents/StoredFiles.h"

#include <QFile>

namespace prismara {

QStringList ReleasedStoredNames(const dataset::Delta& delta)
{
    QStringList names;
    for (const dataset::DeltaRow& row : delta.rows) {
        // An inserted row had no earlier values, so it gives nothing up.
        if (row.kind == dataset::ChangeKind::Inserted)
            continue;
        for (int i = 0; i < row.original.size(); ++i) {
            const QString before = row.original.value(i).toString();
            if (!IsStoredName(before) || names.contains(before))
                continue;
            // A deleted row gives up all its stored names, a modified row only those in changed
            // fields: replacing picture A with B lists A.
            if (row.kind == dataset::ChangeKind::Deleted || row.changed(i))
                names << before;
        }
    }
    return names;
}

int RemoveReleasedFiles(Tx11AdoConnection& conn, const QString& table, const dataset::Delta& delta)
{
    const TableKinds kinds = TableKinds::Read(conn);
    const TableKind kind = kinds.kindOf(table);
    if (kind != TableKind::CardHolder && kind != TableKind::Employees)
        return 0;
    const QStringList names = ReleasedStoredNames(delta);
    if (names.isEmpty())
        return 0;
    const QString folder = StorageFolder(conn, false);
    int removed = 0;
    for (const QString& name : names) {
        if (SomeRecordNamesFile(conn, name))
            continue;  // another record (or a copy) still shows it
        const QString path = StoredFilePath(folder, name);
        if (!path.isEmpty() && QFile::remove(path))
            ++removed;
    }
    return removed;
}

} // namespace prismara
