#pragma once
// Audit rows of record changes, written by the server inside the transaction
// that makes the changes: they are kept exactly when the changes are.
#include <QList>
#include <QString>

namespace prismara {

class Tx11AdoConnection;

struct RecordChangeRow {
    int opTable = 0;     // TableOp bit: Add_Data, Edit_Data or Delete_Data
    int tableId = 0;     // Table_List.Table_id
    double autoNo = 0;   // the record's AutoNo, 0 when it has none
    QString remark;
};

// One secLog row per change for the user, now, each at its own time (so no
// row clashes with another of the same user). Throws sql::SqlError.
void WriteRecordAudit(Tx11AdoConnection& conn, int userId, const QList<RecordChangeRow>& changes);

} // namespace prismara
