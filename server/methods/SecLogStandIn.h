#pragma once
// TEMPORARY stand-in until server/security/SecLog.h lands on main; remove
// this file and SecLogStandIn.cpp then and include the real header.
#include <QString>

namespace prismara {
class Tx11AdoConnection;
void WriteSecLog(Tx11AdoConnection& conn, int userId, int opSecurity, int opTable, const QString& remark,
                 int tableId = 0, double autoNo = 0);
} // namespace prismara
