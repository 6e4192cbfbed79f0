#pragma once
#include <QString>

namespace prismara {

// Whether password is the stored password of the user in the SQLite
// database file (the first administrator, User_id 2, when userName is
// empty). False when the file, the table or the user is missing.
bool CheckSourceAdminPassword(const QString& sqliteFile, const QString& userName, const QString& password);

} // namespace prismara
