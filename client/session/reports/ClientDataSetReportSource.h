#pragma once
// The client's datasets as report datasets: a report binds a ClientDataSet
// (usually opened through OpenRemoteDataSet) under a user name and reads its
// rows through this adapter. Field names match without regard to case, as
// the dataset's own lookups do.
#include "platform/report/ReportDataset.h"

namespace prismara::dataset { class ClientDataSet; }

namespace prismara {

class ClientDataSetReportSource : public report::ReportDataset {
public:
    // AllRows: every visible row in the dataset's order (a list report).
    // CurrentRecord: only the dataset's current row (one card, one record).
    enum class Rows { AllRows, CurrentRecord };

    // The dataset must outlive the adapter; rows are read live, so a report
    // prepared after the dataset moved sees the new current row.
    explicit ClientDataSetReportSource(const dataset::ClientDataSet& dataSet, Rows rows = Rows::AllRows);

    int recordCount() const override;
    QStringList fieldNames() const override;
    QVariant value(int record, const QString& field) const override;
    int fieldSize(const QString& field) const override;
    bool isBlobField(const QString& field) const override;

private:
    int rowOf(int record) const;

    const dataset::ClientDataSet& m_dataSet;
    Rows m_rows;
};

} // namespace prismara
