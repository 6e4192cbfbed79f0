#pragma once
// The report a card design is stored as, and back. Page 1 is the front,
// page 2 the back (written only when the back holds elements); each page
// holds one master-data band on "dbTable" with every view inside it.
// A stored page keeps 0.284 mm per surface pixel: printers rely on it.
#include "client/carddesign/CardDesign.h"
#include "platform/report/ReportModel.h"

#include <functional>
#include <memory>

namespace prismara {

inline const QString kDesignDataSetName = QStringLiteral("dbTable");
inline const QString kDesignLogoVariable = QStringLiteral("LogoPath");
// What a barcode on the back shows in the stored file (its text is filled at print time).
inline const QString kBackBarcodeSampleText = QStringLiteral("12345678");

// Builds the report of a design. Deterministic: the same design gives the
// same report, so an unchanged design saves to the same bytes. A design
// read from a report that holds more than the card (CardDesign::Source)
// goes into a copy of that report: only the views of its master-data bands
// are written again; every other band, view and page setting stays.
report::TfrxReport BuildDesignReport(const CardDesign& design, const DesignPageChoices& choices);

// The report view an element is stored and printed as (unnamed); nothing
// for an unknown kind. front: a barcode on the back stores sample digits.
std::unique_ptr<report::TfrxView> ViewFromElement(const TObject_Data& record, const DesignPageChoices& choices,
                                                  bool front);

// One report view into an element record.
void ElementFromView(const report::TfrxView& view, TObject_Data& record);

// Gives the file an asset picture was extracted to ("" when the row has none).
using AssetExtractor = std::function<QString(DesignAsset asset)>;

// Rebuilds the surfaces' elements from views in master-data bands; the
// asset pictures go through extract into design.AssetFiles. False when no
// master-data band was found (the surfaces then stay as they were). A
// report with more than the card keeps itself in design.Source; one the
// surfaces cannot hold without loss (several master-data bands on a page,
// more than two pages) gets design.ReadOnlyReason.
bool ReadDesignReport(const report::TfrxReport& report, CardDesign& design, const AssetExtractor& extract);

// Sizes and orientations the page reader derives from the pages.
struct PageDesignSizes {
    QSize Front;
    QSize Back;
    int PaperType = 1;
    int PaperType2 = 1;
};
// Reads a report whose views lie directly on its pages; the surfaces take
// the pages' sizes in report units (rounded to whole pixels).
PageDesignSizes ReadPageDesignReport(const report::TfrxReport& report, CardDesign& design,
                                     const AssetExtractor& extract);

// A design as stored keeps 0.284 mm per surface pixel on its pages, yet the
// card it shows is its surface at 3.77953 pixels per mm (what the rulers
// show, where the elements print). Gives the stored card pages of report
// that size, so a printer or a PDF gets a page the size of the card; other
// reports (wizard layouts, pages in true millimetres) stay as they are.
void UseCardPageSize(report::TfrxReport& report);

// The placeholder picture a kind shows on the surface when it has no file
// of its own (a Qt resource path; "" for kinds without one).
QString PlaceholderPictureFor(const QString& kind);
// The picture shown for an empty picture element.
QString EmptyPicturePlaceholder();

} // namespace prismara
