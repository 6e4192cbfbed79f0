#pragma once
// The audit table secLog: one row per login and per operation a client
// reports.
#include <QDateTime>
#include <QString>

namespace prismara {

class Tx11AdoConnection;

// Op_security bits of an audit row.
namespace SecOp {
enum : int {
    Add_edit_group = 1,
    Delete_group = 2,
    Add_edit_user = 4,
    Delete_user = 8,
    Edit_permissions = 16,
    Log_in_user = 32,
};
}

// Op_Table bits of an audit row.
namespace TableOp {
enum : int {
    Create_Edit_Table = 1,
    Delete_Table = 2,
    Create_Edit_Report = 4,
    Add_Data = 8,
    Delete_Data = 16,
    Edit_Data = 32,
    Print_Report = 64,
};
}

// Log_time of a clock time: hour * 1000000 + minute * 10000 + second * 100
// + hundredths (09:05:07.25 gives 9050725).
int LogTimeOf(const QTime& time);

// Remarks longer than the column are cut to this many characters.
inline constexpr int kSecLogRemarkLength = 100;

// Writes one audit row dated now, with the values bound. Never fails the
// caller: a row that cannot be written is in the dated SQL log. Two rows of
// one user in the same hundredth of a second are both kept (the later one
// moves on by a hundredth).
void WriteSecLog(Tx11AdoConnection& conn, int userId, int opSecurity, int opTable, const QString& remark,
                 int tableId = 0, double autoNo = 0) noexcept;

// The same at a given moment (tests).
void WriteSecLogAt(Tx11AdoConnection& conn, const QDateTime& when, int userId, int opSecurity, int opTable,
                   const QString& remark, int tableId = 0, double autoNo = 0) noexcept;

} // namespace prismara
