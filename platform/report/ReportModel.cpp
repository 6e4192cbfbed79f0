/*
 * Provides the deep copying, lookup and editing behind the report model. Views are held by
 * unique_ptr, so bands and pages copy them through cloneViews and each copy owns its own views.
 * Copy assignment in both classes builds a full copy and then moves it in. The picture setters
 * keep the decoded image and its encoded bytes in step.
 */
#include "platform/report/ReportModel.h"

#include <QBuffer>

namespace prismara::report {

// The old bytes must go: they encode the previous image and would no longer match this one.
void TfrxPictureView::setPicture(const QImage& image)
{
    m_picture = image;
    m_pictureBytes.clear();
}

// Decodes before touching any member, so on failure the former picture and its bytes both stay.
// Layout relies on this to keep the design picture.
bool TfrxPictureView::setPictureBytes(const QByteArray& bytes)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return false;
    m_picture = std::move(image);
    m_pictureBytes = bytes;
    return true;
}

void TfrxPictureView::clearPicture()
{
    m_picture = QImage();
    m_pictureBytes.clear();
}

// Gives a new view sample text to encode. Clones go through the copy constructor and keep their
// own text.
TfrxQRcode::TfrxQRcode()
{
    Description = QStringLiteral("QR code");
    Text = QStringLiteral("QR code");
}

// Every pointer must be set; a list whose views were moved out holds nulls and cannot be cloned.
ViewList cloneViews(const ViewList& views)
{
    ViewList copy;
    copy.reserve(views.size());
    for (const auto& view : views)
        copy.push_back(view->clone());
    return copy;
}

// Written by hand because a vector of unique_ptr cannot be copied. A new member must be added to
// this list too, or copies will silently lose it.
TfrxBand::TfrxBand(const TfrxBand& other)
    : Kind(other.Kind), Name(other.Name), Top(other.Top), Height(other.Height),
      DataSet(other.DataSet), Views(cloneViews(other.Views))
{
}

TfrxBand& TfrxBand::operator=(const TfrxBand& other)
{
    // If cloning throws, this band is still untouched. The std::move is essential: assigning copy
    // as an lvalue would call this operator again without end.
    if (this != &other) {
        TfrxBand copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Bands copies itself through TfrxBand's copy constructor; only the page's own views need
// cloneViews. New members must be listed here as well.
TfrxReportPage::TfrxReportPage(const TfrxReportPage& other)
    : Name(other.Name), PaperSize(other.PaperSize), PaperWidth(other.PaperWidth),
      PaperHeight(other.PaperHeight), Orientation(other.Orientation),
      LeftMargin(other.LeftMargin), RightMargin(other.RightMargin), TopMargin(other.TopMargin),
      BottomMargin(other.BottomMargin), Duplex(other.Duplex), Color(other.Color),
      Bands(other.Bands), Views(cloneViews(other.Views))
{
}

TfrxReportPage& TfrxReportPage::operator=(const TfrxReportPage& other)
{
    if (this != &other) {
        TfrxReportPage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

namespace {
struct StandardPaper {
    int code;
    double width;
    double height;
};
// Portrait sizes in millimetres of the standard paper codes we offer.
constexpr StandardPaper kStandardPapers[] = {
    {1, 215.9, 279.4},  // Letter
    {5, 215.9, 355.6},  // Legal
    {8, 297, 420},      // A3
    {9, 210, 297},      // A4
    {11, 148, 210},     // A5
};
} // namespace

// The table is portrait, so landscape swaps the sides: code 9 becomes 297 wide and 210 high. An
// unknown code changes nothing, and margins are kept either way.
bool TfrxReportPage::setStandardPaper(int paperSize, PageOrientation orientation)
{
    for (const auto& paper : kStandardPapers) {
        if (paper.code != paperSize)
            continue;
        PaperSize = paperSize;
        Orientation = orientation;
        const bool landscape = orientation == PageOrientation::Landscape;
        PaperWidth = landscape ? paper.height : paper.width;
        PaperHeight = landscape ? paper.width : paper.height;
        return true;
    }
    return false;
}

// Unlike setStandardPaper this never swaps the sides, so the caller passes width and height as
// laid out, even for landscape.
void TfrxReportPage::setCustomPaper(double widthMm, double heightMm, PageOrientation orientation)
{
    PaperSize = kPaperCustom;
    PaperWidth = widthMm;
    PaperHeight = heightMm;
    Orientation = orientation;
}

TfrxBand& TfrxReportPage::addBand(BandKind kind, double height, const QString& dataSet)
{
    TfrxBand band(kind);
    band.Height = height;
    band.DataSet = dataSet;
    Bands.push_back(std::move(band));
    return Bands.back();
}

// Returns the first band of the kind, or null when the page has none.
TfrxBand* TfrxReportPage::findBand(BandKind kind)
{
    for (auto& band : Bands)
        if (band.Kind == kind)
            return &band;
    return nullptr;
}

void TfrxReport::clear()
{
    DataSets.clear();
    Variables.clear();
    Pages.clear();
}

TfrxReportPage& TfrxReport::addPage()
{
    Pages.emplace_back();
    // Pages already includes the new page here, so the first one is named "Page1".
    Pages.back().Name = QStringLiteral("Page%1").arg(Pages.size());
    return Pages.back();
}

// An existing variable keeps its place and the spelling of its name; only the value changes.
void TfrxReport::setVariable(const QString& name, const QString& value)
{
    for (auto& variable : Variables) {
        if (variable.Name.compare(name, Qt::CaseInsensitive) == 0) {
            variable.Value = value;
            return;
        }
    }
    Variables.push_back({name, value});
}

// The pointer leads into a vector, so adding a variable afterwards may leave it dangling.
const ReportVariable* TfrxReport::findVariable(const QString& name) const
{
    for (const auto& variable : Variables)
        if (variable.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &variable;
    return nullptr;
}

// Visits a page's band views before the views lying on the page. The callback may change a view
// but must not add or remove views, bands or pages, as that would upset the running loops.
void TfrxReport::forEachView(const std::function<void(TfrxView&)>& fn)
{
    for (auto& page : Pages) {
        for (auto& band : page.Bands)
            for (auto& view : band.Views)
                fn(*view);
        for (auto& view : page.Views)
            fn(*view);
    }
}

void TfrxReport::forEachView(const std::function<void(const TfrxView&)>& fn) const
{
    for (const auto& page : Pages) {
        for (const auto& band : page.Bands)
            for (const auto& view : band.Views)
                fn(*view);
        for (const auto& view : page.Views)
            fn(*view);
    }
}

} // namespace prismara::report
