/*
 * Turns a table's columns and the wizard's options into a report, without any widget or dataset.
 * GenerateCardReport chooses between a list, with one data band across the page, and a card, whose
 * ticked entries are stacked as rows on a front and an optional back page. Text views are bound to
 * the data by field name, while picture views carry their entry name in Description. The small
 * functions on side lists serve the layout and also the form, which uses them to keep a column on
 * one side only.
 */
#include "client/carddesign/wizard/CardWizardLayout.h"

#include "client/carddesign/CardPrintFill.h"
#include "framework/core/Rounding.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace prismara {
namespace {

using namespace report;

// Whole units with halves going to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double Round(double value) { return double(RoundHalfEven(value)); }

void SetRect(TfrxView& view, double left, double top, double width, double height)
{
    view.Left = left;
    view.Top = top;
    view.Width = width;
    view.Height = height;
}

// Ignores case and returns the first match, or null for a name that is no column, such as a footer
// entry. The pointer refers into the caller's list and is valid only as long as that list is
// unchanged.
const WizardColumn* FindColumn(const QList<WizardColumn>& columns, const QString& name)
{
    for (const WizardColumn& column : columns)
        if (column.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

// A column counts as a picture when it is a blob or when its size equals one of the listed
// reference sizes, whatever its name.
bool ShownAsPicture(const WizardColumn& column)
{
    return column.Blob || std::find(std::begin(kStoredFileReferenceSizes), std::end(kStoredFileReferenceSizes),
                                    column.Size) != std::end(kStoredFileReferenceSizes);
}

void SetUpPage(TfrxReportPage& page, const CardWizardOptions& options, double margin)
{
    page.setCustomPaper(options.LabelWidthMm, options.LabelHeightMm, options.Orientation);
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = margin;
    page.Duplex = options.Duplex;
}

// The caller has already added the view to a band or page; this only sets it up. With no file, or
// one that cannot be read, the view stays in the report without an image and can still be found by
// its description.
TfrxPictureView& AddLogoPicture(TfrxPictureView& logo, const CardWizardOptions& options)
{
    logo.Description = QStringLiteral("Logo");
    logo.Stretched = true;
    logo.Center = true;
    if (!options.LogoFile.isEmpty()) {
        const QImage image(options.LogoFile);
        if (!image.isNull())
            logo.setPicture(image);
    }
    return logo;
}

// Lists every column plus both footer entries; the ticks of the front and back lists play no part
// here.
void BuildListReport(TfrxReportPage& page, const QList<WizardColumn>& columns, const CardWizardOptions& options)
{
    const QStringList entries = WizardEntries(columns);
    TfrxBand& title = page.addBand(BandKind::ReportTitle, 40);
    TfrxMemoView& header = title.add<TfrxMemoView>();
    SetRect(header, 300, 0, 500, 40);
    header.Align = ViewAlign::Right;
    header.Text = options.Header;
    header.Font.Size = 14;
    if (options.PrintLogo) {
        TfrxPictureView& logo = AddLogoPicture(title.add<TfrxPictureView>(), options);
        logo.Align = ViewAlign::Left;
        SetRect(logo, 0, 0, 100, 40);
    }
    // Shares 700 units equally: five columns and the two footers make 7 entries of 100 each.
    // Rounding can shift the total slightly, as 6 entries of 117 make 702.
    const double w = entries.isEmpty() ? 0 : Round(700.0 / entries.size());
    TfrxBand& head = page.addBand(BandKind::PageHeader, 20);
    TfrxBand& data = page.addBand(BandKind::MasterData, 20, kWizardDataSet);
    data.Top = 100;
    for (int i = 0; i < entries.size(); ++i) {
        TfrxMemoView& caption = head.add<TfrxMemoView>();
        SetRect(caption, i * w, 0, w, 20);
        caption.Text = entries[i];
        caption.HAlign = TextHAlign::Right;
        caption.Color = Qt::yellow;
        caption.Frame.setAll(true);
        caption.Font.Style = FontBold;
        caption.Font.Size = 11;
        // Null for the two footer entries, which the test below relies on.
        const WizardColumn* column = FindColumn(columns, entries[i]);
        // The footer entries are design pictures, as in the card layout.
        if (!column || ShownAsPicture(*column)) {
            TfrxPictureView& picture = data.add<TfrxPictureView>();
            SetRect(picture, i * w, 0, w, 20);
            picture.Description = entries[i];
            picture.Frame.setAll(true);
            picture.Stretched = picture.Center = true;
        } else {
            TfrxMemoView& value = data.add<TfrxMemoView>();
            SetRect(value, i * w, 0, w, 20);
            value.DataSet = kWizardDataSet;
            value.DataField = column->Name;
            value.HAlign = TextHAlign::Right;
            value.Frame.setAll(true);
        }
    }
    TfrxBand& footer = page.addBand(BandKind::PageFooter, 20);
    TfrxMemoView& stamp = footer.add<TfrxMemoView>();
    SetRect(stamp, 0, 0, 400, 20);
    stamp.Align = ViewAlign::Left;
    stamp.Font.Size = 8;
    // The stamp is fixed text with the time of generation and does not change at printing. The C
    // locale keeps its digits and form the same in both interface languages.
    const QDateTime now = QDateTime::currentDateTime();
    stamp.Text = QLocale::c().toString(now.date(), QStringLiteral("yyyy/MM/dd")) + QStringLiteral("  ") +
                 QLocale::c().toString(now.time(), QStringLiteral("HH:mm:ss"));
}

} // namespace

// Compares names exactly, including case, unlike FindColumn.
bool IsItemChecked(const SideList& list, const QString& name)
{
    return std::any_of(list.begin(), list.end(), [&](const WizardEntry& e) { return e.Checked && e.Name == name; });
}

int CheckedCount(const SideList& list)
{
    return int(std::count_if(list.begin(), list.end(), [](const WizardEntry& e) { return e.Checked; }));
}

// Changes the entry in the clicked list and returns the state it ended up with. A tick is refused
// when the other side already has the name; clearing a tick is always accepted. An unknown name
// changes nothing and returns false.
bool SetSideItem(SideList& clicked, const SideList& other, const QString& name, bool checked)
{
    for (WizardEntry& entry : clicked) {
        if (entry.Name != name)
            continue;
        entry.Checked = checked && !IsItemChecked(other, name);
        return entry.Checked;
    }
    return false;
}

// This order is the order of rows on a card and of columns in the list: table order first, then
// the footers.
QStringList WizardEntries(const QList<WizardColumn>& columns)
{
    QStringList entries;
    for (const WizardColumn& column : columns)
        entries << column.Name;
    entries << kFrontFooterEntry << kBackFooterEntry;
    return entries;
}

// Note that the height comes before the width, both in mm. Rows run from top to bottom, each with
// a caption on the left and its value on the right; a footer picture takes the full width.
void BuildCardSide(TfrxReportPage& page, bool qr, double H, double W, bool logo, const SideList& side,
                   const QList<WizardColumn>& columns, const CardWizardOptions& options)
{
    const double k = kWizardUnitsPerMm;
    const int n = CheckedCount(side);
    // The height is divided by the ticked rows plus two, which leaves room for the header and
    // avoids dividing by zero when nothing is ticked. With a height of 200 units and 3 rows, hH is
    // 40 and rowH is (200 - 15) / 5 = 37.
    const double hH = Round(H * k / (n + 2));
    // For a half width of 150 this is 145: the caption runs from 5 to 150 and the value from 150
    // to 287, the same right edge a footer picture gets from 2 * half - 8.
    const double half = Round(W * k / 2) - 5;
    const double rowH = Round((H * k - 5.0 * n) / (n + 2));
    const double halfWidth = Round(W * k / 2);
    double y = 0;
    if (logo) {
        TfrxMemoView& header = page.add<TfrxMemoView>();
        SetRect(header, 5, 1, halfWidth, hH);
        header.Text = options.Header;
        header.Font.Size = 14;
        TfrxPictureView& picture = AddLogoPicture(page.add<TfrxPictureView>(), options);
        SetRect(picture, halfWidth + 1, 1, halfWidth, hH);
        picture.KeepAspectRatio = false;
        // Each row first moves down by 5 + rowH, so with hH 40 and rowH 37 the first row starts at
        // 30 + 42 = 72, below the header. Without a header it starts at 42.
        y = hH - 10;
    }
    if (qr && !options.QrFields.isEmpty()) {
        TfrxQRcode& code = page.add<TfrxQRcode>();
        SetRect(code, halfWidth + 1, 1, hH, hH);
        code.Restrictions |= DontSize;
        // The view carries the chosen field names in Description, joined by a backslash and a bar,
        // and the separator in Hint.
        code.Description = options.QrFields.join(QStringLiteral("\\|"));
        code.Hint = options.QrSeparator;
        code.Text = QStringLiteral("Text");
        y = hH - 10;
    }
    // Walks the table's entries and not the side list, so rows keep table order whatever the order
    // of the side list.
    for (const QString& entry : WizardEntries(columns)) {
        if (!IsItemChecked(side, entry))
            continue;
        // With many rows hH falls below 10 and y starts negative. For hH 4 and rowH 0 the sum is
        // -6 + 5 = -1, and the limit puts the row at the top edge instead of above it.
        y = std::max(0.0, y + 5 + rowH);
        if (entry == kFrontFooterEntry || entry == kBackFooterEntry) {
            TfrxPictureView& footer = page.add<TfrxPictureView>();
            SetRect(footer, 5, y, 2 * half - 8, rowH);
            footer.Description = entry;
            footer.Frame.setAll(true);
            footer.Stretched = footer.Center = true;
            footer.KeepAspectRatio = false;
            continue;
        }
        TfrxMemoView& caption = page.add<TfrxMemoView>();
        SetRect(caption, 5, y, half, rowH);
        caption.DataSet = kWizardDataSet;
        caption.Text = entry;
        caption.Color = Qt::yellow;
        caption.Frame.setAll(true);
        caption.Font.Style = FontBold;
        caption.Font.Size = 11;
        const WizardColumn* column = FindColumn(columns, entry);
        // A memo column is shown as text even when it is a blob.
        if (column && ShownAsPicture(*column) && !column->Memo) {
            TfrxPictureView& picture = page.add<TfrxPictureView>();
            SetRect(picture, half + 5, y, half - 8, rowH);
            picture.Description = entry;
            picture.Frame.setAll(true);
            picture.Stretched = picture.Center = true;
            picture.KeepAspectRatio = false;
        } else {
            TfrxMemoView& value = page.add<TfrxMemoView>();
            SetRect(value, half + 5, y, half - 8, rowH);
            value.Frame.setAll(true);
            value.DataSet = kWizardDataSet;
            value.DataField = entry;
        }
    }
}

TfrxReport GenerateCardReport(const QList<WizardColumn>& columns, const CardWizardOptions& options)
{
    TfrxReport report;
    report.DataSets << kWizardDataSet;
    report.setVariable(QStringLiteral("LogoPath"), QString());
    // The list needs one page only and returns here, so the back side and QR options have no
    // effect on it.
    if (options.Arrangement == WizardArrangement::HorizontalSequential) {
        TfrxReportPage& page = report.addPage();
        SetUpPage(page, options, 10);
        BuildListReport(page, columns, options);
        return report;
    }
    // A label of 100 by 50 mm is laid out as 98 by 48.
    const double W = options.LabelWidthMm - 2;
    const double H = options.LabelHeightMm - 2;
    TfrxReportPage& front = report.addPage();
    SetUpPage(front, options, 2);
    BuildCardSide(front, options.QrInFront, H, W, options.PrintLogo, options.Front, columns, options);
    if (options.BackSide) {
        TfrxReportPage& back = report.addPage();
        SetUpPage(back, options, 2);
        // The QR flag is inverted, so the code appears on one side at most. The header and logo
        // belong to the front page, hence false here.
        BuildCardSide(back, !options.QrInFront, H, W, false, options.Back, columns, options);
    }
    return report;
}

} // namespace prismara
