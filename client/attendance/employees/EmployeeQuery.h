#pragma once
// The employee register's SQL texts: the joined SELECT with the six list
// names, the WHERE clause of the list's filters, and ids as SQL numbers.
#include <QString>
#include <QVariant>
#include <optional>

namespace prismara {

// Every employee column and the Arabic and English names of its six codes.
QString EmployeesJoinedSelect();

// The filters of the employee list as typed; a code or date filter is off
// when it is empty or "0".
struct EmployeeFilters {
    QString religion, job, nationality, idType, firm, contractType;
    QString name;
    QString contractDate, startDate, endDate;
};

// The WHERE condition (without "where"), "1=1" when no filter is on. A name
// filter matches Name_a when rightToLeft, else Name_e, "*" standing for any
// text and quotes kept as text. Throws std::invalid_argument naming the
// filter when a code or date filter is not a whole number.
QString EmployeeFilterCondition(const EmployeeFilters& filters, bool rightToLeft);

// A stored YYYYMMDD date as the register shows it ("2026-12-31"); empty
// for none.
QString EmployeeDateText(const QVariant& ymd);

// An employee id (a money column) as an SQL number, whatever the locale.
QString EmployeeIdSql(const QVariant& id);

} // namespace prismara
