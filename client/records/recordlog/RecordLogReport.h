#pragma once
// The record log's list report, as stored in "RecordLog.fr3" (Arabic, right
// to left) and "eRecordLog.fr3" (English): one row per audit row, bound to
// the dataset user name "frxDBDataset1".
#include "platform/report/ReportModel.h"

namespace prismara {

inline constexpr const char kRecordLogDataSet[] = "frxDBDataset1";

report::TfrxReport BuildRecordLogReport(bool arabic);
// "RecordLog.fr3", or "eRecordLog.fr3" for English.
QString RecordLogReportName(bool arabic);

} // namespace prismara
