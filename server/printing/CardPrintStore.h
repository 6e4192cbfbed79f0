#pragma once
// What the print rules read from the database: the print settings and one
// record's count and expiry date, with values bound.
#include "server/printing/PrintRules.h"

#include <QString>

namespace prismara {

class Tx11AdoConnection;

// Settings rows 136 (PrintNeedAdminPassword) and 137 (maxPrint_count) of the
// whole site (Dept_ID and User_ID 0) and the admin print password's hash
// (PrintPasswordStore.h). Reading writes nothing, so a refused print leaves
// the database as it was.
CardPrintSettings ReadCardPrintSettings(Tx11AdoConnection& conn);

// The typed admin print password against the stored hash; an empty text is
// "not typed", and nothing matches an empty hash.
AdminPassword CheckAdminPassword(const QString& typed, const QString& storedHash);

// A table whose cards are printed: a card-holder table, keyed by AutoNo, or
// Employees, keyed by Emp_id. Throws rpc::RpcError for any other table.
struct PrintTable {
    static PrintTable Of(Tx11AdoConnection& conn, const QString& name);
    QString quotedName;
    QString plainName;
    QString keyColumn;  // quoted
    bool employees = false;
    int tableId = 0;    // Table_List.Table_id; 0 for Employees
};

// The record's count and expiry date; empty when there is no such record.
std::optional<CardPrintRecord> ReadPrintRecord(Tx11AdoConnection& conn, const PrintTable& table, double key);

// Today as YYYYMMDD, the form Exp_date is kept in.
qint64 TodayNumber();

} // namespace prismara
