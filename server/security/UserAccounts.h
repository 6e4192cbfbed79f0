#pragma once
// Reading rows of secUsers. User names compare without regard to letter case
// (as the original server's collation did); a row spelled exactly as asked
// wins over one that differs only in case. The password column is read only
// by the login check and never leaves the server.
#include "framework/core/UserInfo.h"

#include <optional>

namespace prismara {

class Tx11AdoConnection;

struct AccountRow {
    TzSecUserInfo info;
    int features = 0;  // the masks as stored (every bit, not only the named ones)
    int opTable = 0;
    QString storedPassword;
    bool expires = false;   // the account has an expiry date
    int expireDate = 0;     // YYYYMMDD
};

// True when the account's expiry is set and its date is before today.
bool IsAccountExpired(const AccountRow& row);

// Throws sql::SqlError when the query fails (logged in the dated SQL log).
std::optional<AccountRow> FindAccountByName(Tx11AdoConnection& conn, const QString& userName, bool usersOnly);
std::optional<AccountRow> FindAccountById(Tx11AdoConnection& conn, int userId);

// The user whose name and password match (groups never log in), or nothing.
// An older letter-pair password that matches is replaced by its hash. A
// failed query counts as no match. An unknown name costs one hash check too,
// so the time taken does not tell which names exist.
std::optional<AccountRow> CheckAccount(Tx11AdoConnection& conn, const QString& userName,
                                       const QString& password);

} // namespace prismara
