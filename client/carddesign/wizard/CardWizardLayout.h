#pragma once
// The card wizard's generated layout: ticked columns of a card-holder table
// become caption and value rows on one or two label-sized pages, the views
// lying directly on the pages (the page reader of the design store reads
// them). Pure: the window and the tests both call these.
#include "platform/report/ReportModel.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace prismara {

// Report units (96 per inch) per millimetre of the wizard's layout.
inline constexpr double kWizardUnitsPerMm = 3.7794;
// User name of the record dataset a generated design binds.
inline const QString kWizardDataSet = QStringLiteral("dbTable");
inline const QString kFrontFooterEntry = QStringLiteral("Footer_Page1");
inline const QString kBackFooterEntry = QStringLiteral("Footer_Page2");

// One line of a side's check list.
struct WizardEntry {
    QString Name;
    bool Checked = false;
};
using SideList = QList<WizardEntry>;

bool IsItemChecked(const SideList& list, const QString& name);
int CheckedCount(const SideList& list);
// Ticks or unticks name on the clicked side; a column already ticked on the
// other side stays unticked here. Answers the state the item ends in.
bool SetSideItem(SideList& clicked, const SideList& other, const QString& name, bool checked);

// A column of the chosen table as the layout needs it.
struct WizardColumn {
    QString Name;
    int Size = 0;          // characters of a text column
    bool Blob = false;     // picture or binary bytes
    bool Memo = false;     // long text
};

enum class WizardArrangement { VerticalSequential, HorizontalSequential };

struct CardWizardOptions {
    double LabelWidthMm = 100;
    double LabelHeightMm = 50;
    report::PageOrientation Orientation = report::PageOrientation::Portrait;
    QString Header = QStringLiteral("Design Header");
    bool BackSide = false;
    WizardArrangement Arrangement = WizardArrangement::VerticalSequential;
    report::DuplexMode Duplex = report::DuplexMode::None;
    QStringList QrFields;          // checked columns of the QR list
    bool QrInFront = true;
    QString QrSeparator = QStringLiteral(";");
    bool PrintLogo = false;
    QString LogoFile;              // the INI's report logo, when set
    SideList Front;
    SideList Back;
};

// The entry list: the columns followed by the two footer pictures.
QStringList WizardEntries(const QList<WizardColumn>& columns);

// Lays one side out on page. H and W are the usable height and width in mm.
void BuildCardSide(report::TfrxReportPage& page, bool qr, double H, double W, bool logo, const SideList& side,
                   const QList<WizardColumn>& columns, const CardWizardOptions& options);

// The whole report: one page (two with the back side), or a list report
// of all entries for the horizontal arrangement.
report::TfrxReport GenerateCardReport(const QList<WizardColumn>& columns, const CardWizardOptions& options);

} // namespace prismara
