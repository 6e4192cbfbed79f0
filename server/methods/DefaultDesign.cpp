// The default card design of a table: one call that makes one design row the
// default and clears the others, so a table never ends up with two defaults
// and the designer needs only the design right, not the table's rights.
#include "server/methods/MethodAdmin.h"
#include "platform/sql/SqlError.h"
#include "server/core/ClientSql.h"
#include "server/core/DataModule.h"
#include "server/core/Rights.h"
#include "server/methods/ExceptionText.h"

namespace prismara {

bool TMethodAdmin::SetDefaultDesign(qint32 Table_id, qint32 Rep_ID)
{
    EnsureConnected();
    const TzSecUserInfo user =
        RequireRight(session_, &TzSecUserInfo::Create_Edit_Report, QStringLiteral("create or edit reports"));
    errorText_.clear();
    const QString table = QString::number(Table_id);
    const QString design = QString::number(Rep_ID);
    try {
        // Both numbers are integers, so the statement is built from them.
        if (DM().Conn.GetCount(QStringLiteral("Table_Reports"),
                               QStringLiteral("Table_id=") + table + QStringLiteral(" and Rep_ID=") + design)
            != 1)
            throw sql::SqlError(QStringLiteral("The card design %1 of table %2 does not exist").arg(design, table));
        const QString statement = DM().Conn.AdaptSQL(
            QStringLiteral("Update [Table_Reports] Set [ISDefualtRep]=(Case When [Rep_ID]=%1 Then 1 Else 0 End) "
                           "Where [Table_id]=%2")
                .arg(design, table));
        RunClientWrite(DM().Conn, user, [&] { ExecClientStatement(DM().Conn, statement); });
        return true;
    } catch (const std::exception& e) {
        fail(QStringLiteral("SetDefaultDesign"), ExceptionText(e));
        return false;
    }
}

} // namespace prismara
