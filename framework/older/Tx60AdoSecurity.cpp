/*
 * Reads one user's rights to the function Func_id from the connection's permission table into the
 * May flags. setConnection also enters the object in the connection's list, from which missing
 * functions are registered on connecting, and the destructor takes it out again.
 */
#include "framework/older/Tx60AdoSecurity.h"

#include "framework/older/Q60SqlNames.h"
#include "framework/older/Tx60AdoConnection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace prismara {

Tx60AdoSecurity::Tx60AdoSecurity(QObject* owner) : Tx60Security(owner)
{
    MayAdd = MayDelete = MayEdit = false;
}

Tx60AdoSecurity::~Tx60AdoSecurity()
{
    if (connection_) connection_->RemoveSecurity(this);
}

void Tx60AdoSecurity::setConnection(Tx60AdoConnection* connection)
{
    if (connection_ == connection) return;
    if (connection_) connection_->RemoveSecurity(this);
    connection_ = connection;
    if (connection_) connection_->AddSecurity(this);
}

bool Tx60AdoSecurity::LoadRights(const QVariant& userId)
{
    // Cleared before anything can fail, so a false result never leaves the rights of an earlier
    // user in place.
    MayAdd = MayDelete = MayEdit = false;
    if (!connection_ || !connection_->EnsureConnected()) return false;
    const QSqlDatabase db = connection_->Database();
    const QString table = connection_->TablePerm();
    const QSqlRecord columns = db.record(table);
    if (columns.count() < 2) return false;
    const QString perm = QuoteSqlName(db, table);
    // The first two columns are taken as user and function by position, whatever their names are.
    const QString userColumn = QuoteSqlName(db, columns.fieldName(0));
    const QString funcColumn = QuoteSqlName(db, columns.fieldName(1));
    if (perm.isEmpty() || userColumn.isEmpty() || funcColumn.isEmpty()) return false;

    QSqlQuery query(db);
    query.prepare(QStringLiteral("Select * From ") + perm + QStringLiteral(" Where (") + userColumn
                  + QStringLiteral("=?) And (") + funcColumn + QStringLiteral("=?);"));
    query.addBindValue(SqlBindValue(db, userId));
    query.addBindValue(Func_id);
    if (!query.exec() || !query.next()) return false;

    const QSqlRecord row = query.record();
    for (int i = 2; i < row.count(); ++i) {
        const QString name = row.fieldName(i).toLower();
        const bool granted = row.value(i).toBool();
        // From the third column on, a part of the lower-cased name decides, so "Can_Add" sets
        // MayAdd. Columns that match none are ignored.
        if (name.contains(QLatin1String("add"))) MayAdd = granted;
        else if (name.contains(QLatin1String("edit"))) MayEdit = granted;
        else if (name.contains(QLatin1String("del"))) MayDelete = granted;
    }
    return true;
}

} // namespace prismara
