/*
 * Supplies the shared parts of reading report data: default answers about fields, the text form of
 * values, and a dataset held in memory. The base class works through the virtual fieldNames,
 * recordCount and value, so an adapter gets hasField and isBlobField from those three.
 * MemoryDataset resolves a field name to a column index and then reads or writes the row.
 */
#include "platform/report/ReportDataset.h"

#include <QDate>
#include <QDateTime>

namespace prismara::report {

bool ReportDataset::hasField(const QString& field) const
{
    return fieldNames().contains(field, Qt::CaseInsensitive);
}

int ReportDataset::fieldSize(const QString&) const
{
    return 0;
}

bool ReportDataset::isBlobField(const QString& field) const
{
    // Judged by the type of the first record's value, so an empty dataset reports no blobs.
    return recordCount() > 0 && value(0, field).typeId() == QMetaType::QByteArray;
}

QString fieldText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

int MemoryDataset::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void MemoryDataset::setValue(int record, const QString& field, const QVariant& value)
{
    const int index = fieldIndex(field);
    if (index < 0 || record < 0 || record >= recordCount())
        return;
    auto& row = m_rows[std::size_t(record)];
    // Short rows grow to reach the column: one value and index 3 add three entries.
    while (row.size() <= index)
        row.append(QVariant());
    row[index] = value;
}

QVariant MemoryDataset::value(int record, const QString& field) const
{
    const int index = fieldIndex(field);
    if (index < 0 || record < 0 || record >= recordCount())
        return {};
    const auto& row = m_rows[std::size_t(record)];
    // A typed null is a valid QVariant, which tells an unfilled column from an unknown field.
    if (index >= row.size())
        return QVariant(QMetaType::fromType<QString>());
    return row[index];
}

} // namespace prismara::report
