#pragma once
// The card print report's query and layout, free of widgets: filter
// conditions from the schema-built controls, the card date range, the
// SELECT text and the run-time list report.
#include "client/session/SqlLiterals.h"
#include "platform/report/ReportModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace prismara {

// Schema data type codes of the filter controls.
enum CardFilterType : int {
    kFilterText = 0, kFilterNumber = 1, kFilterDate = 2, kFilterTime = 3, kFilterBoolean = 4,
    kFilterAutoNumber = 5, kFilterPicture = 6, kFilterList = 8, kFilterDecimal = 11, kFilterOther = 100
};

// What one filter control holds when "Print" is pressed.
struct CardFilterValue {
    QString Column;
    int DataType = kFilterText;
    QString Text;           // edit, memo or combo text
    bool Checked = false;   // check box
};

// A filter value that cannot be written for its column's type.
class CardFilterError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The column name with every " " and "#" replaced by "_".
QString ControlBaseName(const QString& column);
// The items of a value-list text: pieces split at "|" (or "\|"), the data part
// after the first "." of each, blank ones left out.
QStringList FillValueListCombo(const QString& valueListText);
// Where the k-th built filter (from 0) goes in a filter area W wide: three
// grid columns filled row by row, 30 apart (the first row at 5). The area
// keeps left-to-right coordinates in both directions.
struct CardFilterPlace {
    int LabelLeft = 0;
    int ControlLeft = 0;
    int Top = 0;
};
CardFilterPlace FilterCellPlace(int k, bool rightToLeft, int areaWidth);
// Columns named "A_..." hold dates picked in the Hijri calendar.
bool IsHijriColumn(const QString& column);
// A date filter's text "YYYY-MM-DD" in the column's calendar as the
// Gregorian "YYYY-MM-DD" the table keeps; empty stays empty, a text that
// names no date comes back unchanged (and is refused when conditions are made).
QString GregorianFilterDate(const QString& text, bool hijri);
// "[name]" for a column name taken from the table's schema.
QString BracketedColumnName(const QString& column);
// Appends one condition per filled filter, each value written by its type:
// texts, times and list items as quoted texts, numbers as whole numbers,
// dates as the ISO date text both engines compare with, a ticked box as 1.
// A value its type refuses throws CardFilterError and appends nothing.
void AppendFilterConditions(QStringList& conditions, const QList<CardFilterValue>& filters);
// The card date range: from and to are YYYYMMDD, 0 for none. "To" takes
// the whole day, whatever the engine keeps of the time.
void AppendCardDateConditions(QStringList& conditions, int dateFrom, int dateTo);
// SELECT of the columns (all when none) from the table with the conditions
// joined by AND. The user's own records: the User_ID condition comes first.
QString CardReportSql(const QString& tableName, const QStringList& columns, int userId,
                      const QStringList& conditions);
// The "[RecordCount]" text: the count followed by the "Record Found " text.
QString RecordCountText(int count, const QString& recordFoundText);

// A column of the query as the list layout needs it.
struct CardReportColumn {
    QString Name;
    bool Blob = false;
};
// User name of the record dataset the list report binds.
inline const QString kCardReportDataSet = QStringLiteral("frxDBDataset1");
// The list report: A4 portrait, 5 mm margins; title with the logo, table
// name and record count; captions; one data row per record; date footer.
report::TfrxReport BuildCardListReport(const QString& tableName, const QList<CardReportColumn>& columns,
                                       const QString& logoFile);

} // namespace prismara
