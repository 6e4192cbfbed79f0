/*
 * Supplies the SQL that creates a new database and the first rows in it. GetCreationScript picks
 * the embedded script for the engine and strips its comments. InitialUsersAndSettings runs no
 * script itself, so secUsers must already exist; it writes the two user rows first and the
 * settings after them.
 */
#include "server/schema/CreationScripts.h"

#include "framework/core/AppPaths.h"
#include "framework/data/Tx11AdoConnection.h"
#include "server/datasource/ConnectionSettings.h"
#include "server/security/BoundSql.h"
#include "server/security/PasswordHash.h"

#include <QFile>

// Resources of a static library must be pulled in by name.
static void InitSqlScriptResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside prismara.
    Q_INIT_RESOURCE(sql_scripts);
}

namespace prismara {

namespace {

constexpr int kAllRights = 4095;

QString ReadScriptResource(const QString& path)
{
    // A function-local static is initialised once, here before the first resource is opened.
    static const bool once = (InitSqlScriptResources(), true);
    Q_UNUSED(once);
    QFile file(path);
    // A resource that cannot be opened gives an empty text, not an exception.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString StripSqlComments(const QString& text)
{
    QString result = text;
    for (qsizetype start = result.indexOf(u"/*"); start >= 0; start = result.indexOf(u"/*", start)) {
        const qsizetype end = result.indexOf(u"*/", start + 2);
        result.remove(start, end < 0 ? result.size() - start : end + 2 - start);
    }
    for (qsizetype start = result.indexOf(u"//"); start >= 0; start = result.indexOf(u"//", start)) {
        qsizetype end = start + 2;
        // The line break stays, so the next line is not joined to this one.
        while (end < result.size() && result[end] != u'\r' && result[end] != u'\n')
            ++end;
        result.remove(start, end - start);
    }
    return result;
}

QString GetCreationScript(int engine)
{
    const QString path = engine == EnginePostgres ? QStringLiteral(":/sql/create_postgres.sql")
                                                  : QStringLiteral(":/sql/create_sqlite.sql");
    return StripSqlComments(ReadScriptResource(path));
}

void InitialUsersAndSettings(Tx11AdoConnection& conn, const QString& groupName, const QString& userName,
                             const QString& password)
{
    // Hashed before the transaction opens, so an exception here leaves nothing to roll back.
    const QString passwordHash = HashPassword(password);
    QSqlDatabase db = conn.database();
    db.transaction();
    try {
        // The group gets id 1 and no password; the user below, id 2, names it as Parent_id.
        RunBound(conn,
                 QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                                "VALUES (1, 0, ?, ?, ?)"),
                 {groupName, kAllRights, kAllRights});
        RunBound(conn,
                 QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features, Op_Table) "
                                "VALUES (2, 1, ?, ?, ?, ?)"),
                 {userName, passwordHash, kAllRights, kAllRights});
    } catch (...) {
        db.rollback();
        throw;
    }
    db.commit();

    conn.WriteSetting(1, QStringLiteral("Version"), QString::fromLatin1(kSchemaVersion));
    conn.WriteSetting(3, QStringLiteral("DoBackup"), false);
    conn.WriteSetting(4, QStringLiteral("BackupPath"), AppFolder() + QStringLiteral("BackUp/"));
    conn.WriteSetting(5, QStringLiteral("BackupCount"), 1);
    conn.WriteSetting(6, QStringLiteral("BackupLastDate"), QStringLiteral("0"));
}

} // namespace prismara
