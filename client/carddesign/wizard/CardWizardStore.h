#pragma once
// The wizard's design rows in Table_Reports: reading the chosen table's
// columns and one record, storing a generated report, copying a design or
// a report file into a new row. Every write is an apply the server checks
// against Create_Edit_Report; a refusal throws with the server's text and
// leaves the change pending.
#include "client/carddesign/wizard/CardWizardLayout.h"

#include <QString>

namespace prismara {
namespace dataset { class ClientDataSet; }

inline const QString kWizardRowsProvider = QStringLiteral("Card_Design_FormRep");
inline const QString kWizardColumnsProvider = QStringLiteral("Card_Design_Formdb");
inline const QString kWizardRecordProvider = QStringLiteral("GeneralTable");

// The table's columns in field order; empty when it cannot be read.
QList<WizardColumn> ReadWizardColumns(const QString& tableName);
// Opens the first record of the table (lowest AutoNo) into record.
void OpenFirstRecord(dataset::ClientDataSet& record, const QString& tableName);
// Opens the table's design rows.
void OpenWizardRows(dataset::ClientDataSet& rows, int tableId);
// Appends a row with the next Rep_ID of the table (not yet posted).
void AppendWizardRow(dataset::ClientDataSet& rows, int tableId);
// Stores the report in the current row, or in a new row named
// "<table>_<Rep_ID>.fr3" when the current row already holds a report;
// applies. Answers the stored row's name.
QString StoreGeneratedReport(dataset::ClientDataSet& rows, int tableId, const QString& tableName,
                             const report::TfrxReport& report);
// A new row holding the report file's bytes, named by the file; a file the
// report module cannot load is refused (false, reason in *error).
bool CopyReportFromFile(dataset::ClientDataSet& rows, int tableId, const QString& fileName, QString* error);
// A new row "CopyOf <name>" with the current row's report and pictures.
void CopyCurrentDesign(dataset::ClientDataSet& rows, int tableId);
// Deletes the current row and applies.
void DeleteCurrentDesign(dataset::ClientDataSet& rows);
// The design row's pictures and the check boxes that write their own
// columns.
inline const QString kLogoPicture = QStringLiteral("Logo_Pict");
inline const QString kFrontFooterPicture = QStringLiteral("Footer_Page1");
inline const QString kBackFooterPicture = QStringLiteral("Footer_Page2");
inline const QString kPrintLogoFlag = QStringLiteral("PrintLogo");
inline const QString kPrintFrontFooterFlag = QStringLiteral("PrintFrontFooter");
inline const QString kPrintBackFooterFlag = QStringLiteral("PrintBackFooter");
inline const QString kDefaultDesignFlag = QStringLiteral("ISDefualtRep");
// Sets a flag column of the current row to 1 or 0 and posts. The row goes to
// the server once it holds a report; before that it stays pending.
void SetDesignFlag(dataset::ClientDataSet& rows, const QString& column, bool on);
// A picture file stretched to the label's picture size (width x 10 by
// height x 10 / 4 pixels) and stored as PNG in the current row's picture
// column, posted and sent as SetDesignFlag. Throws imaging::ImagingError
// for a file that is not a picture; the row is then unchanged.
void StoreDesignPicture(dataset::ClientDataSet& rows, const QString& column, const QString& pictureFile,
                        double labelWidthMm, double labelHeightMm, int pixelsPerInch);
// The current row's report, read back; false when it has none or it cannot be read.
bool LoadRowReport(const dataset::ClientDataSet& rows, report::TfrxReport& report);

} // namespace prismara
