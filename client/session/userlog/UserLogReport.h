#pragma once
// Printing the viewer's list through the Reports folder's audit log report.
#include "platform/report/ReportLayout.h"

namespace prismara {

namespace dataset { class ClientDataSet; }

// Loads "UserLog.fr3" (right to left) or "eUserLog.fr3" from the Reports
// folder, installing the shipped copy when missing, binds the list as
// "frxDBDataset1" and lays it out. False when the file cannot be loaded.
bool PrepareUserLogReport(const dataset::ClientDataSet& list, bool rightToLeft, report::PreparedReport& out);

} // namespace prismara
