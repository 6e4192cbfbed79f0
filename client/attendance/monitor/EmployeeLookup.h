#pragma once
// The card-holder table the operator picked and the server queries on it.
// Table and column names are checked against the table's own column list
// and bracket-quoted; values travel as quoted literals of checked text.

#include "client/session/SqlLiterals.h"
#include "client/attendance/monitor/MonitorList.h"

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace prismara {

struct TTablePick {
    QString table, idField, nameField, photoField, badgeField;
};

// A name fit for a statement: letters, digits, '_' and inner blanks, not
// starting with a digit; bracket-quoted. Empty when not fit.
QString QuotedName(const QString& name);
// Checks that every picked column is one of `columns` (case ignored) and that
// every name is fit. Empty when fine, else the reason.
QString CheckPick(const TTablePick& pick, const QStringList& columns);

// The statement of the badge lookup; the badge must be digits only (empty
// statement otherwise).
QString BadgeLookupSql(const TTablePick& pick, const QString& paddedBadge);
// The search statement: typed ID (a whole number, or empty) and name.
QString SearchSql(const TTablePick& pick, const QString& typedId, const QString& typedName, QString* error);

// The column names of a table as the server's table schema gives them; the
// columns of an empty query when the table has no stored schema.
QStringList TableColumns(const QString& table, QString* error = nullptr);

// The badge lookup on the server through provider "FindEmployee", with the
// answers kept per badge for the life of the object (one poll cycle).
class TEmployeeFinder {
public:
    explicit TEmployeeFinder(TTablePick pick) : m_pick(std::move(pick)) {}
    TEmployeeMatch Find(const QString& paddedBadge);
    QString LastError() const { return m_error; }

private:
    TTablePick m_pick;
    QMap<QString, TEmployeeMatch> m_cache;
    QString m_error;
};

// A stored photo (text photo column) fetched once per row and name into a
// local file; empty when there is none.
class TPhotoCache {
public:
    QString LocalFile(const QString& table, const QString& photoField, qint64 autoNo, const QString& storedName);

private:
    QMap<QPair<qint64, QString>, QString> m_files;
};

// A terminal photo name is used only when it is a plain file name.
bool IsPlainFileName(const QString& name);

} // namespace prismara
