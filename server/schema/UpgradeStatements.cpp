/*
 * Picks single statements out of an engine's creation script by pattern, so that the ladder can
 * create missing tables and rows just as a new database gets them. The script is read and split
 * again on each call. Results keep script order within one pattern, and the callers put tables
 * before the rows that fill them.
 */
#include "server/schema/UpgradeStatements.h"

#include "framework/data/Tx11AdoConnection.h"
#include "platform/sql/SqlLexer.h"
#include "server/schema/CreationScripts.h"

#include <QRegularExpression>

namespace prismara {

namespace {

QStringList Statements(int engine)
{
    QStringList list;
    // Trimming lets the patterns below anchor at the start of a statement, and blank pieces are
    // dropped.
    for (const QString& s : sql::SplitSqlScript(GetCreationScript(engine)))
        if (!s.trimmed().isEmpty())
            list << s.trimmed();
    return list;
}

QStringList Matching(int engine, const QString& pattern)
{
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    QStringList list;
    for (const QString& s : Statements(engine))
        if (re.match(s).hasMatch())
            list << s;
    return list;
}

} // namespace

int EngineOf(Tx11AdoConnection& conn)
{
    return conn.dialect().engine() == sql::Engine::Postgres ? 2 : 1;
}

// The opening bracket required after the name keeps ValueLists from also matching ValueListsD.
// Tables come first, since an index needs its table.
QStringList CreationStatementsOf(int engine, const QString& table)
{
    const QString name = QRegularExpression::escape(table);
    return Matching(engine, QStringLiteral("^CREATE\\s+TABLE\\s+%1\\s*\\(").arg(name))
        + Matching(engine, QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+\\w+\\s+ON\\s+%1\\s*\\(").arg(name));
}

QStringList SeedRowsOf(int engine, const QString& table)
{
    return Matching(engine, QStringLiteral("^INSERT\\s+INTO\\s+%1\\s*\\(").arg(QRegularExpression::escape(table)));
}

QString ListSeedRows(int engine)
{
    return (SeedRowsOf(engine, QStringLiteral("List_Names")) + SeedRowsOf(engine, QStringLiteral("Lists"))).join(u";\n");
}

QString EmployeesTableListRow(int engine)
{
    // Takes the first seed row, or an empty string when the script has none.
    QString row = SeedRowsOf(engine, QStringLiteral("Table_List")).value(0);
    // Only a first value of exactly 1 is replaced: "VALUES (1, " becomes "VALUES (1000, ", while
    // 10 stays because a comma must follow the 1.
    row.replace(QRegularExpression(QStringLiteral("VALUES\\s*\\(\\s*1\\s*,")), QStringLiteral("VALUES (1000,"));
    return row;
}

QString FirstReportTableScript()
{
    return QStringLiteral(
        "Create Table Table_Reports (Table_id Smallint not null, Rep_ID Smallint not null, "
        "Report_Name Varchar(50), Report varBinary(max), Report_CRC Integer);\n"
        "Create Unique Index Table_Reports_Ko On Table_Reports (Table_id, Rep_ID)");
}

QString ClockTablesScript(int engine)
{
    QStringList script;
    for (const QString& table : {QStringLiteral("Clock_Types"), QStringLiteral("Clock_Config"), QStringLiteral("Clocks")})
        script += CreationStatementsOf(engine, table);
    script += SeedRowsOf(engine, QStringLiteral("Clock_Types"));
    return script.join(u";\n");
}

} // namespace prismara
