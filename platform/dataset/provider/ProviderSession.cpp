/*
 * Keeps the session's named SELECTs, serves each one as a packet of rows and writes deltas back
 * through it. Opening and applying both ask database_ for the connection, look the SQL up under
 * the lower-cased name and adapt it to the driver's dialect before passing it to writeQueryPacket
 * or applyDelta. A name needs its SQL set first, or the lookup throws DataSetError. During an
 * apply the hooks run in order: guard, before commit, after commit.
 */
#include "platform/dataset/provider/ProviderSession.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/WirePacket.h"
#include "platform/dataset/provider/DeltaResolver.h"
#include "platform/dataset/provider/ProviderQuery.h"
#include "platform/dataset/provider/SelectAnalysis.h"
#include "platform/sql/SqlDialect.h"

#include <QBuffer>

namespace prismara::dataset {

ProviderSession::ProviderSession(std::function<QSqlDatabase()> database, TableInfoSource catalogue)
    : database_(std::move(database)), catalogue_(std::move(catalogue))
{
}

bool ProviderSession::isValidName(const QString& name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); });
}

QString ProviderSession::key(const QString& name) const
{
    if (!isValidName(name))
        throw DataSetError(QStringLiteral("Invalid provider name '%1'").arg(name.left(64)));
    // Every lookup goes through the lower-cased name, so "Orders" and "ORDERS" are one provider.
    return name.toLower();
}

void ProviderSession::setProviderSql(const QString& name, const QString& sql)
{
    // Setting an existing name again replaces its SQL and also the spelling that providerNames()
    // returns.
    providers_.insert(key(name), {name, sql});
}

bool ProviderSession::hasProvider(const QString& name) const
{
    // Tests the name itself instead of calling key(), so an invalid name gives false and does not
    // throw.
    return isValidName(name) && providers_.contains(name.toLower());
}

QString ProviderSession::providerSql(const QString& name) const
{
    const auto it = providers_.constFind(key(name));
    if (it == providers_.constEnd())
        throw DataSetError(QStringLiteral("Provider '%1' not found").arg(name));
    return it->second;
}

QStringList ProviderSession::providerNames() const
{
    QStringList out;
    for (const auto& p : providers_)
        out << p.first;
    out.sort(Qt::CaseInsensitive);
    return out;
}

QByteArray ProviderSession::open(const QString& name)
{
    QSqlDatabase db = database_();
    const QString select = sql::DialectForDriver(db.driverName()).adaptSql(providerSql(name));
    QByteArray packet;
    QBuffer buffer(&packet);
    buffer.open(QIODevice::WriteOnly);
    writeQueryPacket(db, select, &buffer, catalogue_);
    return packet;
}

int ProviderSession::apply(const QString& name, const QByteArray& deltaPacket)
{
    const Delta delta = decodeDelta(deltaPacket);
    QSqlDatabase db = database_();
    const QString text = sql::DialectForDriver(db.driverName()).adaptSql(providerSql(name));
    // An empty delta changes nothing, so it needs no permission and skips the guard.
    if (guard_ && !delta.isEmpty()) {
        const auto base = updatableBaseTable(text);
        if (!base)
            throw DataSetError(QStringLiteral("The data comes from a query over several tables or from grouped "
                                              "rows; it is read-only and the changes were not applied"));
        // The guard is asked once per kind: a delta of 200 updates and one delete makes two calls,
        // all before the first statement runs.
        QList<ChangeKind> kinds;
        for (const DeltaRow& row : delta.rows)
            if (!kinds.contains(row.kind))
                kinds << row.kind;
        for (ChangeKind kind : kinds)
            guard_(name, *base, kind);
    }
    if (!afterCommit_)
        return applyDelta(db, text, delta, catalogue_, beforeCommit_);
    QString committedTable;
    // Wraps the caller's hook to note the table name, which applyDelta hands only to this hook. If
    // beforeCommit_ throws, the exception leaves apply() and afterCommit_ is not reached.
    const ApplyHook before = [&](QSqlDatabase& d, const QString& table, const Delta& changes) {
        committedTable = table;
        if (beforeCommit_)
            beforeCommit_(d, table, changes);
    };
    const int applied = applyDelta(db, text, delta, catalogue_, before);
    // The name is still empty when the hook did not run, and then there is no table to report.
    if (!committedTable.isEmpty()) {
        try {
            afterCommit_(db, committedTable, delta);
        } catch (const std::exception&) {
            // The changes stand; the hook reports its own failures.
        }
    }
    return applied;
}

void ProviderSession::close(const QString& name)
{
    if (isValidName(name))
        providers_.remove(name.toLower());
}

} // namespace prismara::dataset
