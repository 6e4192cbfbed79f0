#pragma once
// "Migrate Data" without its window: the columns of one source table become
// a new card-holder table (the system fields first) described by a field
// list, and its rows travel as a datapacket; the server creates, registers
// and loads the table in one transaction. Columns of several tables are
// never joined: a plan names one table.
#include "client/records/migration/MigrationSource.h"
#include "client/records/tabledesign/FieldList.h"
#include "platform/rpc/Value.h"

#include <QByteArray>
#include <functional>

namespace prismara {

class TMethodAdminClient;

struct MigrationPlan {
    QString tableName;            // the new (or listed) card-holder table
    QString sourceTable;
    QList<SourceColumn> columns;  // the ticked columns, with their new names
    bool copyData = true;
};

// Gives every column a name that passes the identifier rule, is no system
// field's and is not taken twice ("_2", "_3" ... added).
void ConformColumnNames(QList<SourceColumn>& columns);
// Empty when the plan can be sent; else why not (interface language).
QString CheckMigrationPlan(const MigrationPlan& plan);
// The field list of the new table: the system fields, then the columns.
QList<DesignField> BuildMigrationFieldList(const MigrationPlan& plan);

struct RowsPacket {
    QByteArray data;   // a binary dataset packet (platform/dataset/WirePacket.h)
    int rows = 0;
    int blankRowsSkipped = 0;
};
// Reads the plan's rows from the source into a packet; rows whose every
// value is empty are left out. progress(rowsRead, total or -1).
RowsPacket BuildRowsPacket(MigrationSource& source, const MigrationPlan& plan,
                           const std::function<void(qint64, qint64)>& progress = {});

// The whole migration; empty on success, else the refusal or server text.
QString RunMigration(TMethodAdminClient& admin, int userId, MigrationSource& source, const MigrationPlan& plan,
                     const rpc::CallbackPtr& uploadProgress = {},
                     const std::function<void(qint64, qint64)>& readProgress = {});

// The migration texts in the interface language.
QString MigrationText(int number);

} // namespace prismara
