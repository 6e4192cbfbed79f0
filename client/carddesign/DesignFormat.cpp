/*
 * Converts a card design, held as elements on a front and a back, into a report and back again.
 * Writing puts a side on a page with a MasterData band, where ViewFromElement picks the view class
 * by element kind. Reading goes through ElementFromView, from such bands in ReadDesignReport or
 * from views lying directly on the pages in ReadPageDesignReport. When a report holds more than
 * the sides can show, ReadDesignReport keeps a copy in design.Source, and BuildDesignReport later
 * writes the sides into a copy of that.
 */
#include "client/carddesign/DesignFormat.h"

#include "client/carddesign/DesignMaps.h"
#include "framework/core/Language.h"
#include "platform/report/ReportUnits.h"

#include <QSet>

#include <QtCore/qglobal.h>

#include <cmath>
#include <optional>

// The placeholder pictures live in this static library's resources, which
// the linker keeps only when registered explicitly.
static void registerCardDesignResources()
{
    static const bool once = [] {
        // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands
        // outside prismara. The static initializer runs it a single time, however often a picture
        // path is asked for.
        Q_INIT_RESOURCE(carddesign);
        return true;
    }();
    (void)once;
}

namespace prismara {

using namespace report;

namespace {

void setBounds(TfrxView& view, const TObject_Data& e)
{
    view.Left = e.Left;
    view.Top = e.Top;
    view.Width = e.Width;
    view.Height = e.Height;
    view.Align = AlignToReport(e.Align);
}

void setFrame(TfrxView& view, const TObject_Data& e)
{
    if (const auto style = PenStyleToFrameStyle(e.BorderStyle)) {
        view.Frame.setAll(true);
        view.Frame.Style = *style;
        view.Frame.Color = e.BorderColor;
    }
}

std::unique_ptr<TfrxView> pictureView(const TObject_Data& e)
{
    auto v = std::make_unique<TfrxPictureView>();
    // The element name goes into Description, not DataField: elementOf looks there for an asset,
    // and ElementFromView falls back to it when DataField is empty, so the name survives a save
    // and a reload.
    v->Description = e.Name;
    v->Transparent = e.Transparent;
    v->Stretched = e.Stretch;
    v->Center = e.Center;
    v->KeepAspectRatio = e.KeepAspectRatio;
    v->HightQuality = true;
    setBounds(*v, e);
    setFrame(*v, e);
    return v;
}

std::unique_ptr<TfrxView> qrView(const TObject_Data& e, const DesignPageChoices& choices)
{
    auto v = std::make_unique<TfrxQRcode>();
    v->Restrictions = DontSize;
    // Description carries the column names joined by bars and Hint the separator. elementOf takes
    // the name back from Description, as DataField is not set. No frame is set either, and a QR
    // view's border is not read back.
    v->Description = e.Name;
    v->Hint = choices.QrSeparator;
    v->Text = QStringLiteral("Text");
    setBounds(*v, e);
    return v;
}

std::unique_ptr<TfrxView> barcodeView(const TObject_Data& e, const DesignPageChoices& choices, bool front)
{
    auto v = std::make_unique<TfrxBarCodeView>();
    v->Restrictions = DontSize;
    v->Description = e.Name;
    v->Rotation = e.Rotation;
    v->Hint = choices.QrSeparator;
    v->BarType = StoredBarcodeTypeName(e.BarcodeType);
    v->DataSet = kDesignDataSetName;
    v->Text = front ? e.Name : kBackBarcodeSampleText;
    setBounds(*v, e);
    setFrame(*v, e);
    return v;
}

std::unique_ptr<TfrxView> memoView(const TObject_Data& e)
{
    auto v = std::make_unique<TfrxMemoView>();
    v->DataSet = kDesignDataSetName;
    // A bound column wins over fixed text: when Name is set, Caption is not written to the view.
    if (!e.Name.isEmpty())
        v->DataField = e.Name;
    else
        v->Text = e.Caption;
    v->Font.Name = e.FontName;
    v->Font.Size = e.FontSize;
    v->Font.Style = e.FontStyle;
    v->Font.Color = e.FontColor;
    v->Color = e.BackColor;
    v->RTLReading = e.RTLReading;
    v->WordWrap = e.WordWrap;
    v->Wysiwyg = e.Wysiwyg;
    v->Rotation = e.Rotation;
    v->HAlign = e.Alignment == TextRight ? TextHAlign::Right
        : e.Alignment == TextCenter    ? TextHAlign::Center
                                       : TextHAlign::Left;
    v->HideZeros = e.HideZero;
    v->AutoWidth = e.AutoWidth;
    v->StretchMode = e.StretchText ? MemoStretch::ActualHeight : MemoStretch::None;
    setBounds(*v, e);
    setFrame(*v, e);
    return v;
}

// Kinds are compared through SameKind and not with ==, since the reading code itself produces both
// "Image" and "image".
bool isKind(const TObject_Data& e, const QString& kind) { return SameKind(e.Kind, kind); }

// Names of the views a save writes: Picture1, Memo1, ... in writing order,
// passing over names the kept parts of a report already use.
struct ViewNamer {
    QSet<QString> taken;
    int pictures = 0;
    int memos = 0;

    QString next(const QString& prefix, int& counter) const
    {
        QString name;
        // The counter is raised before the test and is not reset, so names handed out need not be
        // added to taken: with Memo1 taken, the first two memos become Memo2 and Memo3.
        do
            name = prefix + QString::number(++counter);
        while (taken.contains(name));
        return name;
    }
    void name(TfrxView& view)
    {
        if (viewCast<TfrxPictureView>(&view))
            view.Name = next(QStringLiteral("Picture"), pictures);
        else if (viewCast<TfrxMemoView>(&view))
            view.Name = next(QStringLiteral("Memo"), memos);
    }
};

// The side's elements into a card band: backgrounds first, texts last.
void fillBand(TfrxBand& band, const CardSide& side, bool front, const DesignPageChoices& choices, ViewNamer& namer)
{
    const auto add = [&](std::unique_ptr<TfrxView> view) {
        namer.name(*view);
        band.Views.push_back(std::move(view));
    };
    for (const TObject_Data& e : side.Elements)
        if (isKind(e, ElementKindText::Background))
            add(ViewFromElement(e, choices, front));
    // This pass tests the result because ViewFromElement returns null for an unknown kind, and
    // such an element is left out of the report. The two other passes ask for kinds it is known to
    // build.
    for (const TObject_Data& e : side.Elements)
        if (!isKind(e, ElementKindText::Background) && !isKind(e, ElementKindText::Text))
            if (auto view = ViewFromElement(e, choices, front))
                add(std::move(view));
    for (const TObject_Data& e : side.Elements)
        if (isKind(e, ElementKindText::Text))
            add(ViewFromElement(e, choices, front));
}

// Adds one custom-size page whose band is as high as the page. Page number 1 means the front;
// BuildOverSource and BuildDesignReport pass 2 for the back.
void writeSide(TfrxReport& report, const CardSide& side, int pageNumber, int paperType, DuplexMode duplex,
               const DesignPageChoices& choices, ViewNamer& namer)
{
    TfrxReportPage& page = report.addPage();
    page.Name = QStringLiteral("Page%1").arg(pageNumber);
    page.PaperSize = kPaperCustom;
    page.PaperWidth = mmFromDesignPixels(side.Size.width());
    page.PaperHeight = mmFromDesignPixels(side.Size.height());
    page.Orientation = paperType == 1 ? PageOrientation::Portrait : PageOrientation::Landscape;
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 0;
    page.Duplex = duplex;
    // The colour goes with the elements: a side without any keeps none.
    if (side.UseColor && !side.Elements.empty())
        page.Color = side.Color;

    TfrxBand& band = page.addBand(BandKind::MasterData, unitsFromMm(page.PaperHeight), kDesignDataSetName);
    band.Name = QStringLiteral("MasterData%1").arg(pageNumber);
    band.Top = pageNumber == 1 ? 10 : 0;
    fillBand(band, side, pageNumber == 1, choices, namer);
}

DuplexMode duplexOf(int code)
{
    switch (code) {
    case 1: return DuplexMode::Vertical;
    case 2: return DuplexMode::Horizontal;
    case 3: return DuplexMode::Simplex;
    default: return DuplexMode::None;
    }
}

void readBorder(const TfrxView& view, TObject_Data& r)
{
    if (view.Frame.any()) {
        r.BorderStyle = FrameStyleToPenStyle(view.Frame.Style);
        r.BorderColor = view.Frame.Color;
    } else {
        r.BorderStyle = PenClear;
    }
}

// One view of a stored design into an element of the side; false for views
// that are not elements (a memo whose kind is not text cannot happen).
TObject_Data elementOf(const TfrxView& view, bool front, CardDesign& design, const AssetExtractor& extract)
{
    TObject_Data r;
    ElementFromView(view, r);
    r.OnFront = front;
    r.OnBack = !front;
    switch (view.kind()) {
    case ViewKind::Barcode:
        // The writers put the column names in Description, while ElementFromView has filled Name
        // from DataField.
        r.Name = view.Description;
        r.Kind = QStringLiteral("barcode");
        r.PictureFile = PlaceholderPictureFor(r.Kind);
        break;
    case ViewKind::QRCode:
        r.Name = view.Description;
        r.Kind = QStringLiteral("Qrbarcode");
        r.PictureFile = PlaceholderPictureFor(r.Kind);
        break;
    case ViewKind::Picture: {
        // A picture whose Description names no asset stays a plain image with the name
        // ElementFromView found; one that does gets the asset's name, its kind and a file from
        // extract. Without an extractor the file name is empty, in the design's asset slot too.
        const std::optional<DesignAsset> asset = AssetOfName(view.Description);
        if (!asset) {
            r.Kind = QStringLiteral("image");
            r.PictureFile.clear();
            break;
        }
        r.Name = AssetElementName(*asset);
        r.Kind = *asset == DesignAsset::Logo ? ElementKindText::Logo
            : (*asset == DesignAsset::FrontFooter || *asset == DesignAsset::BackFooter) ? ElementKindText::Footer
                                                                                           : ElementKindText::Background;
        r.IsBackground = r.Kind == ElementKindText::Background;
        r.PictureFile = extract ? extract(*asset) : QString();
        design.assetFile(*asset) = r.PictureFile;
        break;
    }
    case ViewKind::Memo:
        break;
    }
    return r;
}

void readViews(const ViewList& views, CardSide& side, bool front, CardDesign& design, const AssetExtractor& extract)
{
    // Memos are read in a second pass so that texts end up after the other elements, as fillBand
    // writes them. Elements are appended, so whatever the side already held stays.
    for (const auto& view : views)
        if (view->kind() != ViewKind::Memo)
            side.Elements.push_back(elementOf(*view, front, design, extract));
    for (const auto& view : views) {
        if (view->kind() != ViewKind::Memo)
            continue;
        TObject_Data r = elementOf(*view, front, design, extract);
        if (SameKind(r.Kind, ElementKindText::Text))
            side.Elements.push_back(std::move(r));
    }
}

void readPageColor(const TfrxReportPage& page, CardSide& side)
{
    if (page.Color.isValid()) {
        side.UseColor = true;
        side.Color = page.Color;
    }
}

QString ReadOnlyText()
{
    return BiDiText(QStringLiteral("هذا التصميم يحوي أكثر مما يعرضه المصمم، فهو يفتح للقراءة فقط حتى لا يغيره الحفظ."),
                    QStringLiteral("This design holds more than the designer can show; it opens read-only so that "
                                   "saving cannot change it."));
}

// The surfaces written into a copy of the report they were read from.
TfrxReport BuildOverSource(const TfrxReport& source, const CardDesign& design, const DesignPageChoices& choices)
{
    TfrxReport report = source;
    ViewNamer namer;
    for (const TfrxReportPage& page : report.Pages) {
        // Names in page views and in other bands are reserved because those views stay in the
        // report. Names in MasterData are not counted, since the band's views are cleared and
        // written anew below.
        for (const auto& view : page.Views)
            namer.taken.insert(view->Name);
        for (const TfrxBand& band : page.Bands)
            if (band.Kind != BandKind::MasterData)
                for (const auto& view : band.Views)
                    namer.taken.insert(view->Name);
    }
    const DuplexMode duplex = duplexOf(choices.DuplexType);
    for (std::size_t i = 0; i < 2; ++i) {
        const bool front = i == 0;
        const CardSide& side = front ? design.Front : design.Back;
        // ReadDesignReport keeps a source only when it found a card band, so such a source has at
        // least one page and only its back can be missing.
        if (i >= report.Pages.size()) {
            if (!side.Elements.empty())
                writeSide(report, side, 2, choices.PaperType2, duplex, choices, namer);
            continue;
        }
        TfrxReportPage& page = report.Pages[i];
        // Without FromRow the page keeps the orientation and duplex mode of the source. The paper
        // size is the source's in either case.
        if (choices.FromRow) {
            page.Orientation = (front ? choices.PaperType : choices.PaperType2) == 1 ? PageOrientation::Portrait
                                                                                   : PageOrientation::Landscape;
            page.Duplex = duplex;
        }
        TfrxBand* band = page.findBand(BandKind::MasterData);
        if (!band) {
            if (side.Elements.empty())
                continue;
            band = &page.addBand(BandKind::MasterData, unitsFromMm(page.PaperHeight), kDesignDataSetName);
            band->Name = QStringLiteral("MasterData%1").arg(i + 1);
        }
        band->Views.clear();
        fillBand(*band, side, front, choices, namer);
    }
    return report;
}

} // namespace

std::unique_ptr<TfrxView> ViewFromElement(const TObject_Data& e, const DesignPageChoices& choices, bool front)
{
    if (isKind(e, ElementKindText::Text))
        return memoView(e);
    if (isKind(e, ElementKindText::QRBarcode))
        return qrView(e, choices);
    if (isKind(e, ElementKindText::Barcode))
        return barcodeView(e, choices, front);
    if (isKind(e, ElementKindText::Background) || isKind(e, ElementKindText::Footer) || isKind(e, ElementKindText::Logo)
        || isKind(e, ElementKindText::Image))
        return pictureView(e);
    return nullptr;
}

TfrxReport BuildDesignReport(const CardDesign& design, const DesignPageChoices& choices)
{
    // A kept source goes first: a report built from nothing would drop the bands and views that
    // the sides do not show.
    if (design.Source)
        return BuildOverSource(*design.Source, design, choices);
    TfrxReport report;
    report.DataSets << kDesignDataSetName;
    report.setVariable(kDesignLogoVariable, QString());
    ViewNamer namer;
    const DuplexMode duplex = duplexOf(choices.DuplexType);
    // The front page is written even when empty, so the back is page 2 whenever it exists. One
    // namer serves both sides: after Memo1 and Memo2 on the front, the back starts at Memo3.
    writeSide(report, design.Front, 1, choices.PaperType, duplex, choices, namer);
    if (!design.Back.Elements.empty())
        writeSide(report, design.Back, 2, choices.PaperType2, duplex, choices, namer);
    return report;
}

void ElementFromView(const TfrxView& view, TObject_Data& r)
{
    InitElement(r, view.kind() != ViewKind::Memo);
    // Report coordinates can be fractional and element ones are whole; rounding makes 99.6 into
    // 100, where a plain cast would give 99.
    r.Left = int(std::lround(view.Left));
    r.Top = int(std::lround(view.Top));
    r.Width = int(std::lround(view.Width));
    r.Height = int(std::lround(view.Height));
    r.Align = AlignFromReport(view.Align);
    r.QRHint = view.Hint;
    r.Description = view.Description;

    if (const auto* p = viewCast<TfrxPictureView>(&view)) {
        r.Name = p->DataField.isEmpty() ? p->Description : p->DataField;
        r.Center = p->Center;
        r.Stretch = p->Stretched;
        r.KeepAspectRatio = p->KeepAspectRatio;
        r.AutoSize = p->AutoSize;
        r.Transparent = p->Transparent;
        r.Kind = QStringLiteral("Image");
        readBorder(view, r);
    } else if (const auto* q = viewCast<TfrxQRcode>(&view)) {
        // QR and barcode views get no Kind here; elementOf adds it, along with the name from
        // Description.
        r.Name = q->DataField;
        r.Caption.clear();
    } else if (const auto* b = viewCast<TfrxBarCodeView>(&view)) {
        r.Name = b->DataField;
        r.Rotation = b->Rotation;
        r.BarcodeType = StoredBarcodeTypeName(b->BarType);
        readBorder(view, r);
    } else if (const auto* m = viewCast<TfrxMemoView>(&view)) {
        r.Caption = m->Text;
        r.FontName = m->Font.Name;
        r.FontSize = int(std::lround(m->Font.Size));
        r.FontColor = m->Font.Color;
        r.FontStyle = m->Font.Style;
        if (m->Color.isValid())
            r.BackColor = m->Color;
        r.Name = m->DataField;
        r.RTLReading = m->RTLReading;
        r.WordWrap = m->WordWrap;
        r.Wysiwyg = m->Wysiwyg;
        r.Rotation = m->Rotation;
        r.AutoWidth = m->AutoWidth;
        r.HideZero = m->HideZeros;
        r.StretchText = m->StretchMode == MemoStretch::ActualHeight;
        if (m->HAlign == TextHAlign::Center)
            r.Alignment = TextCenter;
        else if (m->HAlign == TextHAlign::Left)
            r.Alignment = TextLeft;
        else if (m->HAlign == TextHAlign::Right)
            r.Alignment = TextRight;
        r.Kind = ElementKindText::Text;
        readBorder(view, r);
    }
}

bool ReadDesignReport(const TfrxReport& report, CardDesign& design, const AssetExtractor& extract)
{
    bool bandFound = false;
    // This flag marks content that can be kept beside the sides, such as another band or views on
    // a card page. lossy marks a layout two sides cannot represent: more than two pages, or more
    // than one card band on a page. A header band alone only makes the source be kept, while a
    // third page also sets ReadOnlyReason.
    bool more = false;  // something the surfaces do not show
    bool lossy = report.Pages.size() > 2;
    for (std::size_t i = 0; i < report.Pages.size(); ++i) {
        const TfrxReportPage& page = report.Pages[i];
        const bool front = i == 0;
        CardSide& side = front ? design.Front : design.Back;
        int cardBands = 0;
        for (const TfrxBand& band : page.Bands) {
            if (band.Kind != BandKind::MasterData) {
                more = true;
                continue;
            }
            bandFound = true;
            ++cardBands;
            readPageColor(page, side);
            readViews(band.Views, side, front, design, extract);
        }
        more = more || (cardBands > 0 && !page.Views.empty());
        lossy = lossy || cardBands > 1;
    }
    // Both are cleared even when no band is found, so a design object used again does not carry an
    // old source or reason into this report.
    design.Source.reset();
    design.ReadOnlyReason.clear();
    if (bandFound && (more || lossy))
        design.Source = std::make_shared<const TfrxReport>(report);
    if (bandFound && lossy)
        design.ReadOnlyReason = ReadOnlyText();
    return bandFound;
}

// Reads designs whose views lie directly on the pages, with no band around them. The design's
// Source and ReadOnlyReason are left as they are.
PageDesignSizes ReadPageDesignReport(const TfrxReport& report, CardDesign& design, const AssetExtractor& extract)
{
    PageDesignSizes sizes;
    for (std::size_t i = 0; i < report.Pages.size(); ++i) {
        const TfrxReportPage& page = report.Pages[i];
        const bool front = i == 0;
        CardSide& side = front ? design.Front : design.Back;
        // Rounded, not cut to 0: a page of 92.016 mm is a 348-unit surface.
        const QSize size(int(std::lround(unitsFromMm(page.PaperWidth))), int(std::lround(unitsFromMm(page.PaperHeight))));
        const int paperType = page.Orientation == PageOrientation::Portrait ? 1 : 0;
        (front ? sizes.Front : sizes.Back) = size;
        (front ? sizes.PaperType : sizes.PaperType2) = paperType;
        side.Size = size;
        readPageColor(page, side);
        readViews(page.Views, side, front, design, extract);
    }
    return sizes;
}

namespace {
// The surface pixels a stored page length stands for, when it is one.
std::optional<int> StoredSurfacePixels(double mm)
{
    // A length counts only if it is a whole number of pixels within 0.001: a quotient of 348.0004
    // gives 348, one of 347.78 gives nothing. Lengths that round to less than 1 are refused.
    const double pixels = mm / kMmPerDesignPixel;
    const double whole = std::round(pixels);
    if (whole < 1 || std::abs(pixels - whole) > 1e-3)
        return std::nullopt;
    return int(whole);
}
} // namespace

void UseCardPageSize(TfrxReport& report)
{
    for (TfrxReportPage& page : report.Pages) {
        // Only the page shape that writeSide produces is converted: custom paper, no views on the
        // page itself and a single MasterData band on the design data set. Other pages are left as
        // they are.
        if (page.PaperSize != kPaperCustom || !page.Views.empty() || page.Bands.size() != 1
            || page.Bands.front().Kind != BandKind::MasterData || page.Bands.front().DataSet != kDesignDataSetName)
            continue;
        const std::optional<int> width = StoredSurfacePixels(page.PaperWidth);
        const std::optional<int> height = StoredSurfacePixels(page.PaperHeight);
        // Both lengths must qualify before either is changed, so a page is not left half
        // converted.
        if (!width || !height)
            continue;
        // One design pixel becomes one report unit, so the page and the band match the views,
        // whose bounds setBounds copies unscaled from the elements.
        page.PaperWidth = mmFromUnits(*width);
        page.PaperHeight = mmFromUnits(*height);
        page.Bands.front().Height = *height;
    }
}

QString PlaceholderPictureFor(const QString& kind)
{
    registerCardDesignResources();
    if (SameKind(kind, ElementKindText::QRBarcode))
        return QStringLiteral(":/carddesign/pictures/QRbarcode.png");
    if (SameKind(kind, ElementKindText::Barcode))
        return QStringLiteral(":/carddesign/pictures/barcode.png");
    return {};
}

QString EmptyPicturePlaceholder()
{
    registerCardDesignResources();
    return QStringLiteral(":/carddesign/pictures/Empty.png");
}

} // namespace prismara
