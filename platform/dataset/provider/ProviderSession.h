#pragma once
#include "platform/dataset/Delta.h"
#include "platform/dataset/provider/DeltaResolver.h"
#include "platform/dataset/provider/TableCatalogue.h"

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <functional>

namespace prismara::dataset {

// The named dataset providers of one server session. A provider is a name and
// a SELECT text; it is created by setting its SQL and lives until it is closed
// or the session ends. Names ignore letter case. All calls run on the
// session's thread, on the connection that `database` gives.
class ProviderSession {
public:
    explicit ProviderSession(std::function<QSqlDatabase()> database, TableInfoSource catalogue = catalogueTableInfo);

    // Creates the provider when missing and gives it the SQL.
    void setProviderSql(const QString& name, const QString& sql);
    bool hasProvider(const QString& name) const;
    QString providerSql(const QString& name) const;   // throws when unknown
    QStringList providerNames() const;

    QByteArray open(const QString& name);                              // wire dataset packet
    int apply(const QString& name, const QByteArray& deltaPacket);     // rows applied; throws on any refusal
    QByteArray refresh(const QString& name) { return open(name); }
    void close(const QString& name);                                   // unknown names are ignored

    // Called once for each kind of change in a delta before anything runs,
    // with the base table the changes go to; it throws to refuse (the server
    // checks the user's rights on that table here).
    using ApplyGuard = std::function<void(const QString& provider, const QString& table, ChangeKind kind)>;
    void setApplyGuard(ApplyGuard guard) { guard_ = std::move(guard); }
    // Called inside the apply's transaction after every change ran and before
    // the commit; it throws to roll everything back (the server's account
    // rules and audit rows).
    void setBeforeCommit(ApplyHook hook) { beforeCommit_ = std::move(hook); }
    // Called once the apply's changes are committed, with the base table;
    // what it throws does not undo the apply (the server tidies up after
    // stored files here).
    void setAfterCommit(ApplyHook hook) { afterCommit_ = std::move(hook); }

    // A provider name: 1 to 64 letters, digits or underscores.
    static bool isValidName(const QString& name);

private:
    QString key(const QString& name) const;
    std::function<QSqlDatabase()> database_;
    TableInfoSource catalogue_;
    ApplyGuard guard_;
    ApplyHook beforeCommit_;
    ApplyHook afterCommit_;
    QHash<QString, QPair<QString, QString>> providers_;   // lower-case name -> (name, SQL)
};

} // namespace prismara::dataset
