/*
 * Reads from the database what the print rules decide on. PrintTable::Of comes first for a record,
 * because ReadPrintRecord builds its SQL from the names checked and quoted there, while keys are
 * bound as values. The settings are read apart from that, and CheckAdminPassword compares a typed
 * text with the hash they carry.
 */
#include "server/printing/CardPrintStore.h"

#include "framework/data/Tx11AdoConnection.h"
#include "platform/rpc/RpcError.h"
#include "server/documents/RecordFiles.h"
#include "server/methods/SqlNames.h"
#include "server/printing/PrintPasswordStore.h"
#include "server/security/BoundSql.h"
#include "server/security/PasswordHash.h"

#include <QDate>

namespace prismara {

namespace {

QString SiteSetting(Tx11AdoConnection& conn, int id)
{
    return BoundValue(conn,
                      QStringLiteral("SELECT Setting_value FROM Settings WHERE Setting_id = ? AND Dept_ID = 0 "
                                     "AND User_ID = 0"),
                      {id})
        .toString()
        .trimmed();
}

} // namespace

CardPrintSettings ReadCardPrintSettings(Tx11AdoConnection& conn)
{
    CardPrintSettings s;
    const QString need = SiteSetting(conn, 136);
    // "True" in any letter case or "1" turns the rule on; other texts, such as "Yes", leave it
    // off.
    s.needAdminPassword = need.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || need == u"1";
    // Text that is no number gives 0, and with the rule on a record with count 0 then already
    // needs the password, since 0 + 1 > 0.
    s.maxPrintCount = SiteSetting(conn, 137).toInt();
    s.passwordHash = ReadPrintPasswordHash(conn);
    return s;
}

AdminPassword CheckAdminPassword(const QString& typed, const QString& storedHash)
{
    if (typed.isEmpty())
        return AdminPassword::NotTyped;
    // Only a hash counts: a value that is not one was never set through
    // SetPrintPassword.
    if (!IsPasswordHash(storedHash))
        return AdminPassword::Wrong;
    return VerifyPassword(typed, storedHash) == PasswordCheck::Right ? AdminPassword::Right : AdminPassword::Wrong;
}

PrintTable PrintTable::Of(Tx11AdoConnection& conn, const QString& name)
{
    RequireRecordTable(conn, name);
    PrintTable t;
    t.plainName = PlainName(name);
    t.quotedName = QuotedName(conn, name);
    // PlainName has already taken off brackets and prefix, so [employees] matches as well.
    t.employees = t.plainName.compare(QLatin1String("Employees"), Qt::CaseInsensitive) == 0;
    t.keyColumn = QuotedName(conn, t.employees ? QStringLiteral("Emp_id") : QStringLiteral("AutoNo"));
    if (!t.employees)
        t.tableId = BoundValue(conn, QStringLiteral("SELECT Table_id FROM Table_List WHERE lower(Table_Name) = lower(?)"),
                               {t.plainName})
                        .toInt();
    return t;
}

std::optional<CardPrintRecord> ReadPrintRecord(Tx11AdoConnection& conn, const PrintTable& table, double key)
{
    QSqlQuery q = RunBound(conn,
                           QStringLiteral("SELECT Print_count, Exp_date FROM %1 WHERE %2 = ?")
                               .arg(table.quotedName, table.keyColumn),
                           {key});
    if (!q.next())
        return std::nullopt;
    CardPrintRecord r;
    // NULL stays empty instead of becoming 0, because NeedsAdminPassword treats them differently:
    // an empty count is never past the maximum.
    if (!q.value(0).isNull())
        r.printCount = q.value(0).toLongLong();
    r.expDate = q.value(1).isNull() ? 0 : q.value(1).toLongLong();
    return r;
}

qint64 TodayNumber()
{
    const QDate d = QDate::currentDate();
    // 5 March 2031 gives 20310000 + 300 + 5 = 20310305, so a later date is a larger number and the
    // rules can compare with a plain >.
    return qint64(d.year()) * 10000 + d.month() * 100 + d.day();
}

} // namespace prismara
