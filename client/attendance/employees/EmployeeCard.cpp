/*
 * Prints one employee's card by loading the report file, reading the employee's row with both
 * photos and handing the two to PrintCards. The report comes first, so a missing file ends the job
 * before the server is asked for anything.
 */
#include "client/attendance/employees/EmployeeCard.h"

#include "client/attendance/employees/EmployeeQuery.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/ReportHelpers.h"
#include "framework/core/IniSettings.h"
#include "platform/dataset/ClientDataSet.h"

#include <memory>

namespace prismara {

namespace {
const QString kProvider = QStringLiteral("Emp_formRep");
const QString kReportFile = QStringLiteral("Employees.fr3");
} // namespace

// The photo columns are added by replacing the opening words of EmployeesJoinedSelect, which must
// therefore match to the letter. If that text changes, the replacement finds nothing and the
// photos are silently absent.
QString EmployeeCardSelect(qlonglong empId)
{
    QString select = EmployeesJoinedSelect();
    // The photos join the row: the card's picture views name these columns.
    select.replace(QStringLiteral("SELECT Employees.Emp_id, "),
                   QStringLiteral("SELECT Employees.Emp_id, Employees.EMp_Image1, Employees.EMp_Image2, "));
    return select + QStringLiteral(" where Employees.Emp_id=") + QString::number(empId);
}

CardPrintOutcome PrintEmployeeCard(qlonglong empId, CardPrintPort& port)
{
    CardPrintOutcome outcome;
    auto report = std::make_shared<report::TfrxReport>();
    // Without a stored printer setting the index is -1.
    const int printer = ReadIniSetting(QStringLiteral("GenSetting"), QStringLiteral("CPrinterIndex"), -1).toInt();
    if (!LoadReportFile(*report, kReportFile, printer, false)) {
        outcome.Error = QStringLiteral("Report file not found: ") + kReportFile;
        return outcome;
    }
    dataset::ClientDataSet row;
    OpenRemoteDataSet(row, kProvider, EmployeeCardSelect(empId), true);
    if (!row.isActive() || row.isEmpty()) {
        outcome.Error = QStringLiteral("Employee %1 was not found").arg(empId);
        return outcome;
    }
    CardPrintDesign design;
    design.Report = report;
    outcome = PrintCards(MethodAdminClient(), QStringLiteral("Employees"), design, row, {double(empId)}, port,
                         QStringLiteral("Emp_id"));
    // The outcome is already settled here, so a failure to close the provider must not replace it.
    try {
        MethodAdminClient().CloseProvider(kProvider);
    } catch (...) {
    }
    return outcome;
}

} // namespace prismara
