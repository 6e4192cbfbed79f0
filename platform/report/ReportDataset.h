#pragma once

#include <QStringList>
#include <QVariant>

#include <vector>

namespace prismara::report {

// What the layout reads of a dataset bound to a report. Field names compare
// without regard to case. The program adapts its own datasets to this.
class ReportDataset {
public:
    virtual ~ReportDataset() = default;
    virtual int recordCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    // An invalid QVariant when the dataset has no such field.
    virtual QVariant value(int record, const QString& field) const = 0;

    bool hasField(const QString& field) const;
    // What a dataset knows of a field's declaration: its size (characters of
    // a text field; 0 when unknown) and whether it holds blob bytes.
    virtual int fieldSize(const QString& field) const;
    virtual bool isBlobField(const QString& field) const;
};

// The text form of a field value as a report prints it.
QString fieldText(const QVariant& value);

// Rows held in memory: for reports built from lists, and for tests.
class MemoryDataset : public ReportDataset {
public:
    explicit MemoryDataset(QStringList fields) : m_fields(std::move(fields)) {}

    // A row with fewer values than fields leaves the rest null.
    void appendRow(QVariantList values) { m_rows.push_back(std::move(values)); }
    void clearRows() { m_rows.clear(); }
    void setValue(int record, const QString& field, const QVariant& value);

    int recordCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int record, const QString& field) const override;

private:
    int fieldIndex(const QString& field) const;

    QStringList m_fields;
    std::vector<QVariantList> m_rows;
};

} // namespace prismara::report
