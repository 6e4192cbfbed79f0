/*
 * Builds SQL texts and display texts for employees without touching the server.
 * EmployeesJoinedSelect ends before any WHERE, so callers append their own, for instance the
 * result of EmployeeFilterCondition. Numbers are parsed and written in the C locale, which keeps
 * the user's regional settings out of the SQL.
 */
#include "client/attendance/employees/EmployeeQuery.h"

#include "client/session/SqlLiterals.h"

#include <QLocale>
#include <QStringList>
#include <stdexcept>

namespace prismara {

namespace {

// Adds a condition only for a filter that is on. The parsed number goes into the SQL, never the
// typed text: " 15 " for Firm_id gives Firm_id=15, while "12x" throws with the column and the text
// in the message.
void AddNumberFilter(QStringList& conditions, const QString& column, const QString& text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty() || typed == u"0")
        return;
    bool ok = false;
    const qlonglong number = QLocale::c().toLongLong(typed, &ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("%1: '%2' is not a whole number").arg(column, typed).toStdString());
    conditions << column + u'=' + QString::number(number);
}

} // namespace

// The one Lists table is joined six times, and List_Id picks the list each alias stands for. The
// left joins keep an employee whose code has no entry; the names are then null. EmployeeCardSelect
// depends on the exact opening words of this text.
QString EmployeesJoinedSelect()
{
    return QStringLiteral(
        "SELECT Employees.Emp_id, Employees.Firm_id, Employees.National_id, Employees.Id_type, Employees.Job_id, "
        "Employees.Religion, Employees.Contract_type, Employees.Iqama_id, Employees.Name_a, Employees.Name_e, "
        "Employees.Badge, Employees.Contarct_Date, Employees.Con_Start_Date, Employees.Con_End_Date, "
        "Employees.Card_Date, Employees.Print_Card_Before_Expire, Employees.Exp_date, Employees.Print_count, "
        "Employees.UseIMage1, Employees.User_ID, "
        "L2.Name_a AS ReligionA, L2.Name_e AS ReligionE, L3.Name_a AS NationalityA, L3.Name_e AS NationalityE, "
        "L4.Name_a AS IdCardtypesA, L4.Name_e AS IdCardtypesE, L5.Name_a AS JobsA, L5.Name_e AS JobsE, "
        "L6.Name_a AS FirmsA, L6.Name_e AS FirmsE, L7.Name_a AS ContracttypeA, L7.Name_e AS ContracttypeE "
        "FROM ((((((Employees LEFT JOIN Lists L2 ON (Employees.Religion = L2.Item_Id AND L2.List_Id = 2)) "
        "LEFT JOIN Lists L3 ON (Employees.National_id = L3.Item_Id AND L3.List_Id = 3)) "
        "LEFT JOIN Lists L4 ON (Employees.Id_type = L4.Item_Id AND L4.List_Id = 4)) "
        "LEFT JOIN Lists L5 ON (Employees.Job_id = L5.Item_Id AND L5.List_Id = 5)) "
        "LEFT JOIN Lists L6 ON (Employees.Firm_id = L6.Item_Id AND L6.List_Id = 6)) "
        "LEFT JOIN Lists L7 ON (Employees.Contract_type = L7.Item_Id AND L7.List_Id = 7))");
}

QString EmployeeFilterCondition(const EmployeeFilters& f, bool rightToLeft)
{
    QStringList conditions;
    AddNumberFilter(conditions, QStringLiteral("Religion"), f.religion);
    AddNumberFilter(conditions, QStringLiteral("Job_ID"), f.job);
    AddNumberFilter(conditions, QStringLiteral("National_id"), f.nationality);
    AddNumberFilter(conditions, QStringLiteral("Id_type"), f.idType);
    AddNumberFilter(conditions, QStringLiteral("Firm_id"), f.firm);
    if (!f.name.trimmed().isEmpty()) {
        // No wildcard is added around the name, so "Ali" matches only that whole name, while
        // "*Ali*" becomes %Ali% and matches it anywhere.
        QString pattern = f.name;
        pattern.replace(u'*', u'%');
        // The table name is needed here, because the joined Lists have Name_a and Name_e columns
        // too.
        conditions << (rightToLeft ? QStringLiteral("Employees.Name_a") : QStringLiteral("Employees.Name_e"))
                          + QStringLiteral(" LIKE ") + SqlTextLiteral(pattern);
    }
    AddNumberFilter(conditions, QStringLiteral("Contract_type"), f.contractType);
    AddNumberFilter(conditions, QStringLiteral("Contarct_Date"), f.contractDate);
    AddNumberFilter(conditions, QStringLiteral("Con_Start_Date"), f.startDate);
    AddNumberFilter(conditions, QStringLiteral("Con_End_Date"), f.endDate);
    // Religion 2 and firm 5 give Religion=2 AND Firm_id=5.
    return conditions.isEmpty() ? QStringLiteral("1=1") : conditions.join(QStringLiteral(" AND "));
}

QString EmployeeDateText(const QVariant& ymd)
{
    const int date = ymd.toInt();
    // Text that is not a number converts to 0 and so counts as no date.
    if (ymd.isNull() || date <= 0)
        return QString();
    // Padding to eight digits keeps the cuts below in place: 20261231 splits into 2026, 12 and 31.
    const QString digits = QStringLiteral("%1").arg(date, 8, 10, QLatin1Char('0'));
    return digits.left(4) + u'-' + digits.mid(4, 2) + u'-' + digits.right(2);
}

QString EmployeeIdSql(const QVariant& id)
{
    // Money values may arrive as text or double; never through the UI locale.
    bool ok = false;
    const double value = id.typeId() == QMetaType::QString ? QLocale::c().toDouble(id.toString(), &ok)
                                                           : id.toDouble(&ok);
    if (!ok)
        return QStringLiteral("0");
    // Fixed notation without decimals avoids an exponent, which a large id could otherwise get:
    // 1234567 stays 1234567.
    return QLocale::c().toString(value, 'f', 0);
}

} // namespace prismara
