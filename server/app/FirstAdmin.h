#pragma once
// The first group and administrator of a new database. Their defaults are
// settings of the server's INI file, section `FirstAdmin`: `GroupName`
// (default "Administrators المديرين"), `UserName` ("Admin") and `Password`
// ("123"). The password is asked for (twice) in the wizard; a headless
// first start takes the setting.
#include <QString>

namespace prismara {

struct FirstAdmin {
    QString groupName;
    QString userName;
    QString password;
};

FirstAdmin DefaultFirstAdmin();

} // namespace prismara
