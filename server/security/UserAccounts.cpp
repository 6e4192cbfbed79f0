/*
 * Reads rows of secUsers into AccountRow and checks a name and password against them. Both finders
 * select the same column list, so one reader fills the row by position. CheckAccount builds on the
 * lookup by name: it compares the password with the stored value and, on a match still in the
 * legacy form, writes the new hash back. It does not look at the expiry; a caller asks
 * IsAccountExpired about the row it got.
 */
#include "server/security/UserAccounts.h"

#include "framework/data/Tx11AdoConnection.h"
#include "server/security/BoundSql.h"
#include "server/security/PasswordHash.h"

#include <QDate>

namespace prismara {

namespace {

// ReadFirst reads these by index, 0 for User_id to 7 for Expire_date, so a change of order here
// needs the same change there.
const QString kColumns =
    QStringLiteral("User_id, User_name, Parent_id, Features, Op_Table, User_pass, Expires, Expire_date");

std::optional<AccountRow> ReadFirst(QSqlQuery& query)
{
    if (!query.next())
        return std::nullopt;
    AccountRow row;
    row.info.User_id = query.value(0).toInt();
    row.info.User_name = query.value(1).toString();
    row.info.Parent_id = query.value(2).toInt();
    row.features = query.value(3).toInt();
    row.opTable = query.value(4).toInt();
    RightsFromMasks(row.features, row.opTable, row.info);
    row.storedPassword = query.value(5).toString();
    row.expires = query.value(6).toInt() != 0;
    row.expireDate = query.value(7).toInt();
    return row;
}

} // namespace

std::optional<AccountRow> FindAccountByName(Tx11AdoConnection& conn, const QString& userName, bool usersOnly)
{
    // Asked for "Ann" with rows "ann" (id 3) and "Ann" (id 7), the CASE gives 1 and 0, so id 7
    // comes first; equal ranks go by the lower id.
    const QString sql = QStringLiteral("SELECT %1 FROM secUsers WHERE lower(User_name) = lower(?)%2 "
                                       "ORDER BY CASE WHEN User_name = ? THEN 0 ELSE 1 END, User_id")
                            .arg(kColumns, usersOnly ? QStringLiteral(" AND Parent_id > 0") : QString());
    QSqlQuery query = RunBound(conn, sql, {userName, userName});
    return ReadFirst(query);
}

std::optional<AccountRow> FindAccountById(Tx11AdoConnection& conn, int userId)
{
    QSqlQuery query = RunBound(conn, QStringLiteral("SELECT %1 FROM secUsers WHERE User_id = ?").arg(kColumns), {userId});
    return ReadFirst(query);
}

bool IsAccountExpired(const AccountRow& row)
{
    const QDate today = QDate::currentDate();
    // 5 March 2024 becomes 20240305, so the order of the numbers is the order of the dates. An
    // account is still good on its expiry day.
    const int todayNumber = today.year() * 10000 + today.month() * 100 + today.day();
    return row.expires && row.expireDate > 0 && row.expireDate < todayNumber;
}

std::optional<AccountRow> CheckAccount(Tx11AdoConnection& conn, const QString& userName, const QString& password)
{
    std::optional<AccountRow> row;
    try {
        row = FindAccountByName(conn, userName, true);
    } catch (const sql::SqlError&) {
        row.reset();
    }
    if (!row) {
        // The same work as for a known name.
        static const QString dummy = HashPassword(QStringLiteral("no such user"));
        VerifyPassword(password, dummy);
        return std::nullopt;
    }
    const PasswordCheck check = VerifyPassword(password, row->storedPassword);
    if (check == PasswordCheck::Wrong)
        return std::nullopt;
    if (check == PasswordCheck::RightButLegacy) {
        try {
            RunBound(conn, QStringLiteral("UPDATE secUsers SET User_pass = ? WHERE User_id = ?"),
                     {HashPassword(password), row->info.User_id});
        } catch (const sql::SqlError&) {
            // Logged; the next login tries again.
        }
    }
    // After a rewrite the row still carries the old storedPassword as it was read.
    return row;
}

} // namespace prismara
