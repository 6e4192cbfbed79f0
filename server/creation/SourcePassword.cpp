/*
 * Checks a user's password against the one stored in an SQLite database file, over a connection of
 * its own that is closed before the comparison.
 */
#include "server/creation/SourcePassword.h"

#include "framework/data/Tx11AdoConnection.h"
#include "server/security/PasswordHash.h"
#include "server/datasource/ConnectionSettings.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace prismara {

bool CheckSourceAdminPassword(const QString& sqliteFile, const QString& userName, const QString& password)
{
    // SQLite by default creates a missing file when opening it, so the file must be found first.
    if (!QFileInfo(sqliteFile).isFile())
        return false;
    const auto conn = OpenAccessFile(sqliteFile);
    if (!conn)
        return false;
    QString stored;
    bool found = false;
    try {
        QSqlQuery query(conn->database());
        if (userName.trimmed().isEmpty()) {
            query.prepare(QStringLiteral("SELECT User_pass FROM secUsers WHERE User_id = 2"));
        } else {
            // A row whose Parent_id is 0 or null does not match, even when its name does.
            query.prepare(QStringLiteral("SELECT User_pass FROM secUsers WHERE User_name = ? AND Parent_id <> 0"));
            query.addBindValue(userName.trimmed());
        }
        if (query.exec() && query.next()) {
            found = true;
            stored = query.value(0).toString();
        }
    } catch (const std::exception&) {
    }
    conn->Close();
    // A missing user is kept apart from one whose stored text is empty.
    return found && VerifyPassword(password, stored) != PasswordCheck::Wrong;
}

} // namespace prismara
