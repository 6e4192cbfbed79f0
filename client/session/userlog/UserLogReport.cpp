/*
 * Turns the loaded log list into a laid-out report in one pass; the design and the data source are
 * locals that live only as long as the call.
 */
#include "client/session/userlog/UserLogReport.h"

#include "client/session/ReportHelpers.h"
#include "client/session/reports/ClientDataSetReportSource.h"
#include "client/session/reports/ReportFiles.h"
#include "client/session/reports/UserLogReportDesign.h"
#include "platform/report/ReportModel.h"

namespace prismara {

bool PrepareUserLogReport(const dataset::ClientDataSet& list, bool rightToLeft, report::PreparedReport& out)
{
    InstallReportFiles();
    report::TfrxReport rep;
    // When loading fails, out keeps what it held before, so callers must test the result.
    if (!LoadReportFile(rep, LocalizedReportName(QStringLiteral("UserLog.fr3"), rightToLeft), -1, false))
        return false;
    ClientDataSetReportSource source(list);
    report::PrepareOptions options;
    options.bind(QString::fromLatin1(kUserLogDataSet), &source);
    out = report::prepareReport(rep, options);
    return true;
}

} // namespace prismara
