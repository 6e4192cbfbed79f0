/*
 * Prepares one positional insert, runs it once per row with values worked out from the row number
 * and today's date, and commits the rows together, so seeding costs one commit and not one per
 * row.
 */
#include "bench/dataset/support/HolderRows.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <stdexcept>

namespace prismara::bench {

void InsertHolderRows(QSqlDatabase db, const QString& table, int rows)
{
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("Insert Into %1 Values (?,?,?,?,?,?,?,?,?,?)").arg(table));
    const QDate today = QDate::currentDate();
    for (int i = 1; i <= rows; ++i) {
        // Bound by position, ten values for ten placeholders; Age cycles through 18 to 77, so row
        // 60 gets 18 and row 61 gets 19.
        for (const QVariant& v : {QVariant(i), QVariant(1), QVariant(today), QVariant(0), QVariant(today.addYears(1)),
                                  QVariant(i % 3), QVariant(QStringLiteral("Holder number %1").arg(i)),
                                  QVariant(18 + i % 60), QVariant(QStringLiteral("Green")),
                                  QVariant(QDate(1970, 1, 1).addDays(i % 15000))})
            q.addBindValue(v);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    if (!db.commit())
        throw std::runtime_error(db.lastError().text().toStdString());
}

} // namespace prismara::bench
