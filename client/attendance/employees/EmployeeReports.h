#pragma once
// The employee list reports: their layout (the shipped files under
// resources/reports are saved from it) and printing the list to PDF.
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

// Loads the list report from the Reports folder, fills it with the rows and
// writes a PDF. False with a reason when the file is missing or the PDF
// cannot be written.
bool PrintEmployeesListToPdf(const dataset::ClientDataSet& rows, bool rightToLeft, const QString& pdfPath,
                             QString* error);

} // namespace prismara
