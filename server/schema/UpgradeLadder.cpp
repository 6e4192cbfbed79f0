/*
 * Defines the upgrade ladder as an ordered table and climbs it from the stored version. Each row
 * names the versions it accepts, the version it leaves and, where the schema changes, a function
 * that runs the statements. ClimbLadder passes over the table once and carries the reached version
 * from row to row. Statements run through Raise end the climb on failure, while those run through
 * Tolerate let it go on. The stored version is not written here, so a climb that failed starts
 * again from the old one and steps can meet their own earlier changes.
 */
#include "server/schema/UpgradeLadder.h"

#include "framework/data/Tx11AdoConnection.h"
#include "server/schema/CreationScripts.h"
#include "server/schema/Upgrade.h"
#include "server/schema/UpgradeStatements.h"

namespace prismara {

namespace {

// Compared without regard to case, because an engine may report unquoted names folded to lower
// case.
bool TableExists(Tx11AdoConnection& conn, const QString& table)
{
    return conn.GetTableNames().contains(table, Qt::CaseInsensitive);
}

bool Missing(Tx11AdoConnection& conn, const QString& table, const QString& column)
{
    return !FieldExists(conn, table, column);
}

// A statement that must work: its failure ends the run.
void Raise(Tx11AdoConnection& conn, const QString& sql)
{
    conn.ExecuteSQL(sql);
}

// A statement or script whose failure (a column that is already there) is
// logged in the dated SQL log and passed over.
void Tolerate(Tx11AdoConnection& conn, const QString& sql)
{
    conn.ExecuteScript(sql);
}

// Looking first keeps a repeated step from filling the SQL log with failures over columns that are
// already there.
void AddWhenMissing(Tx11AdoConnection& conn, const QString& table, const QString& column, const QString& sql)
{
    if (Missing(conn, table, column))
        Tolerate(conn, sql);
}

void Step_1_0_1(Tx11AdoConnection& conn)
{
    // The guard matters because Raise would end a repeated climb at a column that already exists.
    if (Missing(conn, "secLog", "Op_Table"))
        Raise(conn, "Alter Table [secLog] add  Op_Table    Integer Default 0 ");
    if (Missing(conn, "secUsers", "Op_Table")) {
        // Users from before the data rights keep all of them; new rows start
        // without rights.
        Raise(conn, "Alter Table [secUsers] add  Op_Table \t\tInteger Default 0 ");
        // 4095 has the twelve lowest bits set, one for each right; the column default of 0 has
        // none.
        Raise(conn, "Update [secUsers] set Op_Table = 4095");
    }
}

void Step_1_0_4(Tx11AdoConnection& conn)
{
    Raise(conn, "alter Table Table_List add CustomSQL Text ");
    const int engine = EngineOf(conn);
    Raise(conn, EmployeesTableListRow(engine));
    // For each table the CREATE TABLE statement comes before its indexes, and a failure of either
    // ends the climb.
    for (const QString& table : {QStringLiteral("Employees"), QStringLiteral("List_Names"), QStringLiteral("Lists")})
        for (const QString& sql : CreationStatementsOf(engine, table))
            Raise(conn, sql);
    // Seed rows go in after both list tables exist. Unlike the tables themselves, they may fail
    // without stopping the climb.
    Tolerate(conn, ListSeedRows(engine));
}

void Step_1_0_12(Tx11AdoConnection& conn)
{
    // A database may lack these columns, depending on the version it started from, so the drops
    // are tolerated. TableSchema is added by the 1.0.10 row, dropped here and added again by the
    // 1.0.14 row.
    Tolerate(conn, "Alter table Table_List drop COLUMN Report_Name ");
    Tolerate(conn, "Alter table Table_List drop COLUMN TableSchema ");
    Tolerate(conn, "Alter table [Table_List] add Default_Rep_Name\tVarchar(50) ");
    // Creates Table_Reports in its first form. The steps from 1.0.23 on add their columns to this
    // table.
    Tolerate(conn, FirstReportTableScript());
}

void Step_1_0_20(Tx11AdoConnection& conn)
{
    AddWhenMissing(conn, "secLog", "Auto_No", "Alter table [secLog] add Auto_No float default 0");
    AddWhenMissing(conn, "secLog", "Table_ID", "Alter table [secLog] add Table_ID     smallint default 0");
    Tolerate(conn, "Update [secLog] Set [secLog].[Table_ID]= 00 , [secLog].[Auto_No]= 0");
}

void Step_1_0_23(Tx11AdoConnection& conn)
{
    // These three columns share one type, so the statement is built from the name, as in "add
    // Logo_Pict varBinary(max)".
    for (const char* column : {"Footer_Page1", "Footer_Page2", "Logo_Pict"})
        AddWhenMissing(conn, "Table_Reports", column,
                       QStringLiteral("Alter table [Table_Reports] add %1 varBinary(max)").arg(QLatin1String(column)));
    AddWhenMissing(conn, "Table_Reports", "ISDefualtRep", "Alter table [Table_Reports] add ISDefualtRep Tinyint Default 0");
    AddWhenMissing(conn, "Table_Reports", "PrintFrontFooter",
                   "Alter table [Table_Reports] add PrintFrontFooter  Tinyint Default 0");
    AddWhenMissing(conn, "Table_Reports", "PrintBackFooter", "Alter table [Table_Reports] add PrintBackFooter Tinyint Default 0");
    AddWhenMissing(conn, "Table_Reports", "PrintLogo", "Alter table [Table_Reports] add PrintLogo Tinyint Default 0");
    // Here the test is reversed: a column is dropped only when it is there. Default_Rep_Name was
    // added by the 1.0.12 step.
    if (!Missing(conn, "Table_List", "Default_Rep_Name"))
        Tolerate(conn, "Alter table [Table_List] Drop Column Default_Rep_Name");
    if (!Missing(conn, "Table_List", "Report_CRC"))
        Tolerate(conn, "Alter table [Table_List] Drop Column Report_CRC");
}

void Step_1_0_24(Tx11AdoConnection& conn)
{
    AddWhenMissing(conn, "Table_List", "Lists", "Alter table [Table_List] add Lists    Varchar(400)");
    AddWhenMissing(conn, "Table_List", "ParentField", "Alter table [Table_List] add ParentField Varchar(50)");
    // ValueLists stands for both tables: when it exists, ValueListsD is not looked for.
    if (!TableExists(conn, "ValueLists")) {
        const int engine = EngineOf(conn);
        Tolerate(conn, (CreationStatementsOf(engine, "ValueLists") + CreationStatementsOf(engine, "ValueListsD")).join(u';'));
    }
    // The stored designs' conversion to the third field-list layout is not
    // needed: this program only ever wrote the current layout.
}

// Used by two rows in succession. A climb from 1.0.26 creates the tables in the first, and the
// second then finds Clock_Types and does nothing; a climb from 1.0.28 meets only the second.
void Step_Clocks(Tx11AdoConnection& conn)
{
    if (!TableExists(conn, "Clock_Types"))
        Tolerate(conn, ClockTablesScript(EngineOf(conn)));
}

void Step_1_0_29(Tx11AdoConnection& conn)
{
    for (const char* column : {"frpwidth", "frpHieght", "bpwidth", "bpHieght", "Paper_type", "Duplex_type"})
        AddWhenMissing(conn, "Table_Reports", column,
                       QStringLiteral("Alter table [Table_Reports] add %1 Smallint").arg(QLatin1String(column)));
    AddWhenMissing(conn, "Table_Reports", "QR_Separator", "Alter table [Table_Reports] add QR_Separator varchar(5)");
}

void Step_1_0_31(Tx11AdoConnection& conn)
{
    // With defaults, so that rows written later by id alone get 0, not null.
    AddWhenMissing(conn, "Settings", "Dept_ID", "Alter table [Settings] add Dept_ID Integer Default 0");
    // The update sets both columns, so Dept_ID has to be added before it. It runs only when
    // User_ID was missing, so a repeated step leaves values entered since then alone.
    if (Missing(conn, "Settings", "User_ID")) {
        Tolerate(conn, "Alter table [Settings] add User_ID Integer Default 0");
        Tolerate(conn, "Update [Settings] set User_ID =0,Dept_ID=0");
    }
}

// Serves the 1.0.44 and 1.0.45 rows; whichever comes second finds the column and changes nothing.
void Step_Background2(Tx11AdoConnection& conn)
{
    AddWhenMissing(conn, "Table_Reports", "Background2", "Alter table [Table_Reports] add Background2 varBinary(max)");
}

void Step_1_0_50(Tx11AdoConnection& conn)
{
    // The second paper type starts as a copy of Paper_type, which the 1.0.29 step added. Copying
    // only when the column was missing keeps later choices from being overwritten.
    if (Missing(conn, "Table_Reports", "Paper_type2")) {
        Tolerate(conn, "Alter table Table_Reports add Paper_type2 smallint Default 0");
        Tolerate(conn, "update Table_Reports set Paper_type2 = Paper_type ");
    }
}

// Both ends are included: Versions(2, 3) gives "1.0.2" and "1.0.3".
QStringList Versions(int first, int last)
{
    QStringList list;
    for (int n = first; n <= last; ++n)
        list << QStringLiteral("1.0.%1").arg(n);
    return list;
}

} // namespace

// Row order is part of the logic: the version a row leaves must appear in a later row's list, or
// the climb stops there. A new rung therefore goes at the end and has to accept 1.0.59. The list
// is built once, on first use.
const QList<UpgradeStep>& UpgradeSteps()
{
    static const QList<UpgradeStep> steps = {
        {Versions(1, 1), "1.0.2", Step_1_0_1},
        {Versions(2, 3), "1.0.4", {}},
        {Versions(4, 5), "1.0.6", Step_1_0_4},
        {Versions(6, 9), "1.0.10", {}},
        // Pictures were moved out of the tables into stored files here; this
        // program never kept them in tables at that version, so only the
        // design column is added.
        {Versions(10, 10), "1.0.11",
         [](Tx11AdoConnection& c) { Tolerate(c, "Alter table [Table_List] add TableSchema varBinary(max) "); }},
        {Versions(11, 11), "1.0.12", {}},
        {Versions(12, 12), "1.0.13", Step_1_0_12},
        {Versions(13, 13), "1.0.14", {}},
        {Versions(14, 14), "1.0.15",
         [](Tx11AdoConnection& c) { Tolerate(c, "Alter table [Table_List] add TableSchema varBinary(max) "); }},
        {Versions(15, 17), "1.0.18", {}},
        {Versions(18, 18), "1.0.19", {}},
        {Versions(19, 19), "1.0.20", {}},
        {Versions(20, 20), "1.0.21", Step_1_0_20},
        // Stored designs in the first field-list layout: never written by
        // this program, so nothing to convert.
        {Versions(21, 21), "1.0.22", {}},
        {Versions(22, 22), "1.0.23", {}},
        {Versions(23, 23), "1.0.24", Step_1_0_23},
        {Versions(24, 25), "1.0.26", Step_1_0_24},
        {Versions(26, 27), "1.0.28", Step_Clocks},
        {Versions(28, 28), "1.0.29", Step_Clocks},
        {Versions(29, 30), "1.0.31", Step_1_0_29},
        {Versions(31, 40), "1.0.41", Step_1_0_31},
        // The old step deleted Settings rows by an unclear test; rows are kept.
        {Versions(41, 41), "1.0.42", {}},
        {Versions(42, 42), "1.0.43", {}},
        {Versions(43, 43), "1.0.44",
         [](Tx11AdoConnection& c) {
             AddWhenMissing(c, "Table_Reports", "Background", "Alter table [Table_Reports] add Background varBinary(max)");
         }},
        {Versions(44, 44), "1.0.45", Step_Background2},
        {Versions(45, 45), "1.0.46", Step_Background2},
        {Versions(46, 46), "1.0.47", {}},
        {Versions(47, 47), "1.0.48", {}},
        {Versions(48, 48), "1.0.49", {}},
        {Versions(49, 49), "1.0.50", {}},
        {Versions(50, 50), "1.0.51", Step_1_0_50},
        {Versions(51, 58), "1.0.59", {}},
    };
    return steps;
}

// Stored 1.0.27, for example, matches the 26 to 27 row and becomes 1.0.28, matches the next row
// and becomes 1.0.29, and so on up to 1.0.59. A version that no row lists comes back unchanged,
// with no step run.
QString ClimbLadder(Tx11AdoConnection& conn, const QString& storedVersion, const std::function<void(int, int)>& progress)
{
    QString version = storedVersion;
    const QList<UpgradeStep>& steps = UpgradeSteps();
    for (int i = 0; i < steps.size(); ++i) {
        const UpgradeStep& step = steps[i];
        if (!step.from.contains(version))
            continue;
        // Reported for rows without a function too, so the progress shows each version passed.
        if (progress)
            progress(i, int(steps.size()));
        try {
            // An empty function would throw when called; such a row only moves the version on.
            if (step.apply)
                step.apply(conn);
        } catch (const sql::SqlError& e) {
            // The version still names the last completed rung here, because it advances only after
            // the step has returned.
            throw UpgradeError(version, e.message());
        } catch (const std::exception& e) {
            throw UpgradeError(version, QString::fromUtf8(e.what()));
        }
        version = step.to;
    }
    return version;
}

} // namespace prismara
