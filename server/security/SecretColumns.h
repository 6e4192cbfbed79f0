#pragma once
// Columns whose values never travel to a client. Dataset providers leave them
// out of every datapacket; an apply that carries one (a new password typed in
// the client, letter-pair encoded) stores HashLetterPairPassword of it.
#include <QString>

namespace prismara {

// True for secUsers.User_pass, by column name alone (letter case ignored), so
// that "Select * From secUsers" and joins over it are covered alike.
inline bool IsSecretColumn(const QString& columnName)
{
    return columnName.compare(QLatin1String("User_pass"), Qt::CaseInsensitive) == 0;
}

} // namespace prismara
