#include "client/session/reports/ClientDataSetReportSource.h"

#include "platform/dataset/ClientDataSet.h"

namespace prismara {

ClientDataSetReportSource::ClientDataSetReportSource(const dataset::ClientDataSet& dataSet, Rows rows)
    : m_dataSet(dataSet), m_rows(rows)
{
}

int ClientDataSetReportSource::recordCount() const
{
    if (!m_dataSet.isActive() || m_dataSet.isEmpty())
        return 0;
    return m_rows == Rows::CurrentRecord ? 1 : m_dataSet.recordCount();
}

QStringList ClientDataSetReportSource::fieldNames() const
{
    QStringList names;
    for (const dataset::FieldDef& field : m_dataSet.fields())
        names << field.name;
    return names;
}

int ClientDataSetReportSource::rowOf(int record) const
{
    if (record < 0 || record >= recordCount())
        return -1;
    return m_rows == Rows::CurrentRecord ? m_dataSet.recNo() - 1 : record;
}

QVariant ClientDataSetReportSource::value(int record, const QString& field) const
{
    const int index = m_dataSet.fieldIndex(field);
    const int row = rowOf(record);
    if (index < 0 || row < 0)
        return {};
    // The row being edited shows its buffer, as the dataset's own reads do.
    const QVariant v = m_rows == Rows::CurrentRecord ? m_dataSet.value(index) : m_dataSet.valueAt(row, index);
    // A null value of an existing field must stay distinguishable from a
    // missing field: report it as a null of the field's kind.
    return v.isValid() ? v : QVariant(QMetaType::fromType<QString>());
}

int ClientDataSetReportSource::fieldSize(const QString& field) const
{
    const int index = m_dataSet.fieldIndex(field);
    return index < 0 ? 0 : m_dataSet.fields().at(index).size;
}

bool ClientDataSetReportSource::isBlobField(const QString& field) const
{
    const int index = m_dataSet.fieldIndex(field);
    return index >= 0 && m_dataSet.fields().at(index).isBlobLike();
}

} // namespace prismara
