#pragma once
// The employee list reports: their layout (the shipped files under
// resources/reports are saved from it) and the list's pages for the report
// window.
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportModel.h"

#include <QString>

namespace prismara {

namespace dataset { class ClientDataSet; }

// The dataset user name the employee reports read.
inline constexpr char kEmployeeReportDataSet[] = "frxDBDataset1";

// The list in Arabic columns ("Employees_List.fr3") or English
// ("EEmployees_List.fr3").
report::TfrxReport BuildEmployeesListReport(bool arabic);
// One employee's sheet with both photos ("Employees.fr3").
report::TfrxReport BuildEmployeeCardReport();
QString EmployeesListReportName(bool rightToLeft);

// Loads the list report from the Reports folder (mirrored right to left)
// and lays out the rows. False with a reason when the file is missing.
bool PrepareEmployeesListReport(const dataset::ClientDataSet& rows, bool rightToLeft, report::PreparedReport& pages,
                                QString* error);

} // namespace prismara
