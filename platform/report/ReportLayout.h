#pragma once

// Band layout: turns a report and its bound datasets into prepared pages.
// Per page: the report title (first page only), the page header, then each
// master band once per record of its dataset, and the page footer at the
// bottom; a band that does not fit above the footer starts a new page.

#include "platform/report/ReportDataset.h"
#include "platform/report/ReportLog.h"
#include "platform/report/ReportModel.h"

#include <functional>
#include <utility>
#include <vector>

namespace prismara::report {

// One laid-out page: paper in millimetres and copies of the views with
// their data filled in, at page positions in report units.
struct PreparedPage {
    double PaperWidth = 0;
    double PaperHeight = 0;
    PageOrientation Orientation = PageOrientation::Portrait;
    DuplexMode Duplex = DuplexMode::None;
    QColor Color;
    ViewList Objects;
};

struct PreparedReport {
    std::vector<PreparedPage> Pages;
    // Moves another report's pages after these (several prepared cards into one print).
    void append(PreparedReport&& other);
};

// What a before-print hook knows about the view it is given.
struct PrintContext {
    const TfrxReport* Report = nullptr;
    const TfrxBand* Band = nullptr;          // null for views lying on the page
    const ReportDataset* DataSet = nullptr;  // the master band's dataset, if any
    int Record = -1;                         // current record of DataSet
    int PageNumber = 1;                      // 1-based, in the prepared report

    // The current record's value of a field as text ("" when there is none).
    QString fieldText(const QString& field) const;
    QVariant value(const QString& field) const;
};

// Called for every view copy before it is placed, after its data field was
// filled; it may change texts, pictures, codes, sizes or hide the view.
// Exceptions it throws are logged and the view keeps what it had.
using BeforePrintHook = std::function<void(TfrxView& view, const PrintContext& context)>;

struct PrepareOptions {
    // Binds a dataset under a user name (compared without regard to case);
    // the dataset must outlive the call to prepareReport.
    void bind(const QString& userName, const ReportDataset* dataSet);
    const ReportDataset* find(const QString& userName) const;

    std::vector<std::pair<QString, const ReportDataset*>> DataSets;
    BeforePrintHook OnBeforePrint;
    LogSink Log;
};

PreparedReport prepareReport(const TfrxReport& report, const PrepareOptions& options = {});

// Replaces [Name] references in a memo text: report variables, then fields
// of the current record ([Field] or [DataSet."Field"]). Unknown references
// stay as they are. [Page#] and [TotalPages#] are filled after layout.
QString expandMemoText(const QString& text, const PrintContext& context, const PrepareOptions& options);

} // namespace prismara::report
