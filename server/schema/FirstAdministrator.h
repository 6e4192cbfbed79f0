#pragma once
// The first group and administrator a new database gets, from the server INI
// file (section "FirstRun", keys "GroupName", "UserName", "Password"). The
// password is a setting rather than a built-in constant; change it in the INI
// file before the first database is created, and the administrator's own
// password after the first login.
#include <QString>

namespace prismara {

struct FirstAdministrator {
    QString groupName;
    QString userName;
    QString password;
};

inline constexpr const char kFirstRunSection[] = "FirstRun";

// The INI values, or the defaults: group "Administrators المديرين", user
// "Admin", password "123".
FirstAdministrator ReadFirstAdministrator();
FirstAdministrator DefaultFirstAdministrator();

} // namespace prismara
