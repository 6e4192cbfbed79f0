/*
 * Builds printed pages by copying the design's views, filling the copies with data and stacking
 * them down the page. prepareReport runs one PageBuilder per design page, all adding to the same
 * PreparedReport, so page numbers run on from one design page to the next. Each view copy goes
 * through data filling, the before-print hook, the visibility test and sizing, in that order,
 * before its band is aligned and placed. Page number references survive this pass as plain text
 * and are filled in at the end, when the page count is known. The design itself is never changed.
 */
#include "platform/report/ReportLayout.h"

#include "platform/report/CodeSymbols.h"
#include "platform/report/ReportUnits.h"
#include "platform/report/ViewPainter.h"

#include <QRegularExpression>

#include <exception>

namespace prismara::report {

// Appended pages keep the page numbers and totals that prepareReport wrote into them; nothing is
// renumbered here.
void PreparedReport::append(PreparedReport&& other)
{
    for (auto& page : other.Pages)
        Pages.push_back(std::move(page));
    other.Pages.clear();
}

QVariant PrintContext::value(const QString& field) const
{
    // An invalid QVariant stands for "no current record", which is the state for views outside a
    // data-driven master band.
    if (!DataSet || Record < 0)
        return {};
    return DataSet->value(Record, field);
}

QString PrintContext::fieldText(const QString& field) const
{
    // The namespace must be spelled out: inside this class the plain name finds the member taking
    // a field name, not the free function that formats a value.
    return report::fieldText(value(field));
}

void PrepareOptions::bind(const QString& userName, const ReportDataset* dataSet)
{
    // Binding a name again replaces its dataset, so there is one entry per name and find() can
    // stop at the first match. Only the pointer is kept.
    for (auto& binding : DataSets) {
        if (binding.first.compare(userName, Qt::CaseInsensitive) == 0) {
            binding.second = dataSet;
            return;
        }
    }
    DataSets.emplace_back(userName, dataSet);
}

const ReportDataset* PrepareOptions::find(const QString& userName) const
{
    for (const auto& binding : DataSets)
        if (binding.first.compare(userName, Qt::CaseInsensitive) == 0)
            return binding.second;
    return nullptr;
}

namespace {

const QString kPageNumber = QStringLiteral("Page#");
const QString kTotalPages = QStringLiteral("TotalPages#");

// Tells whether the whole text is a number equal to zero: "0.00" and " 0 " count, while an empty
// text or "0 pcs" does not convert and so is left alone.
bool isZeroText(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value == 0;
}

} // namespace

// Walks the matches of the original text and builds a new string, so brackets inside an inserted
// value are not expanded again. A variable wins over a field of the same name.
QString expandMemoText(const QString& text, const PrintContext& context, const PrepareOptions& options)
{
    if (!text.contains(QLatin1Char('[')))
        return text;
    // Brackets are excluded inside a reference, so "[a[Name]]" matches just the inner [Name], and
    // "[]" is no reference at all.
    static const QRegularExpression reference(QStringLiteral(R"(\[([^\[\]]+)\])"));
    QString result;
    qsizetype last = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString name = match.captured(1).trimmed();
        QString replacement = match.captured(0);
        bool found = false;
        if (name == kPageNumber || name == kTotalPages) {
            // filled once the page count is known
        } else if (const ReportVariable* variable = context.Report ? context.Report->findVariable(name) : nullptr) {
            replacement = variable->Value;
            found = true;
        } else if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot > 0) {
            // Splits at the first dot: Cards."No" gives dataset Cards and field No, with the
            // quotes optional. If the dataset or field is unknown, the reference stays as text;
            // the current record is not tried for it.
            const QString dataSetName = name.left(dot).trimmed();
            QString field = name.mid(dot + 1).trimmed();
            if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
                field = field.mid(1, field.size() - 2);
            const ReportDataset* dataSet = options.find(dataSetName);
            if (dataSet && dataSet->hasField(field)) {
                // A dataset other than the one being iterated has no current record here, so its
                // first record is used.
                const int record = dataSet == context.DataSet ? context.Record : 0;
                replacement = fieldText(dataSet->value(record, field));
                found = true;
            }
        } else if (context.DataSet && context.DataSet->hasField(name)) {
            replacement = context.fieldText(name);
            found = true;
        }
        // Copies the literal text between the previous match and this one. For "A[x]B" this adds
        // "A", then the replacement, and last becomes 4, so the tail after the loop is "B".
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += found ? replacement : match.captured(0);
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

namespace {

// Lays out one design page into as many prepared pages as its records need. It holds references to
// the report, options and output, so these must outlive it. m_page is the page being filled and
// m_y the next free position on it.
class PageBuilder {
public:
    PageBuilder(const TfrxReport& report, const TfrxReportPage& design, const PrepareOptions& options,
                PreparedReport& output)
        : m_report(report), m_design(design), m_options(options), m_output(output)
    {
        m_left = unitsFromMm(design.LeftMargin);
        m_top = unitsFromMm(design.TopMargin);
        // Width between the side margins, against which bands align their views: paper 210 mm wide
        // with margins of 10 mm leaves 190 mm, in report units. m_bottom, in contrast, is a
        // position measured from the top edge of the paper.
        m_width = unitsFromMm(design.PaperWidth) - m_left - unitsFromMm(design.RightMargin);
        m_bottom = unitsFromMm(design.PaperHeight) - unitsFromMm(design.BottomMargin);
        for (const auto& band : design.Bands)
            if (band.Kind == BandKind::PageFooter)
                m_footerHeight += band.Height;
    }

    // Opens the first page before looking at data and closes the last one afterwards, so a design
    // page yields at least one prepared page even when its datasets have no records.
    void build()
    {
        startPage(true);
        for (const auto& band : m_design.Bands) {
            if (band.Kind != BandKind::MasterData)
                continue;
            PrintContext context = baseContext(&band);
            // A master band without a dataset name is static and is printed once, with no dataset
            // and Record at -1.
            if (band.DataSet.isEmpty()) {
                placeMaster(band, context);
                continue;
            }
            context.DataSet = m_options.find(band.DataSet);
            if (!context.DataSet) {
                writeLog(m_options.Log, QStringLiteral("Report: dataset \"%1\" of band \"%2\" is not bound")
                                            .arg(band.DataSet, band.Name));
                continue;
            }
            for (int record = 0; record < context.DataSet->recordCount(); ++record) {
                context.Record = record;
                placeMaster(band, context);
            }
        }
        finishPage();
    }

private:
    PrintContext baseContext(const TfrxBand* band) const
    {
        PrintContext context;
        context.Report = &m_report;
        context.Band = band;
        // The page in progress joins the output only in finishPage, so its 1-based number is the
        // count of finished pages plus one.
        context.PageNumber = int(m_output.Pages.size()) + 1;
        return context;
    }

    // Resets the page state and places what belongs at the top. "First" means the first page of
    // this design page, so each design page prints its own report title.
    void startPage(bool first)
    {
        m_page = PreparedPage();
        m_page.PaperWidth = m_design.PaperWidth;
        m_page.PaperHeight = m_design.PaperHeight;
        m_page.Orientation = m_design.Orientation;
        m_page.Duplex = m_design.Duplex;
        m_page.Color = m_design.Color;
        m_y = m_top;
        m_hasMaster = false;
        PrintContext pageContext = baseContext(nullptr);
        // Views lying on the page are copied onto every page it produces. They are shifted by the
        // margins but not aligned, since alignViews works on bands. Being added first, they
        // precede the band views in Objects.
        for (const auto& view : m_design.Views) {
            auto copy = prepareView(*view, pageContext);
            if (copy) {
                copy->Left += m_left;
                copy->Top += m_top;
                m_page.Objects.push_back(std::move(copy));
            }
        }
        // Title and header bands stack in the order they have in Bands, each moving m_y down for
        // the next one.
        for (const auto& band : m_design.Bands) {
            if ((first && band.Kind == BandKind::ReportTitle) || band.Kind == BandKind::PageHeader)
                place(band, baseContext(&band));
        }
    }

    // Places the footers and hands the page over. m_page is moved from here, so startPage must run
    // before anything more is placed.
    void finishPage()
    {
        double y = m_bottom - m_footerHeight;
        for (const auto& band : m_design.Bands) {
            if (band.Kind != BandKind::PageFooter)
                continue;
            // Footer bands advance by their design height, the same figure summed into
            // m_footerHeight, so the stack ends exactly at the bottom margin.
            ViewList views = prepareBand(band, baseContext(&band), nullptr);
            moveViews(views, y);
            y += band.Height;
        }
        m_output.Pages.push_back(std::move(m_page));
    }

    // Prepares the band before deciding on a page break, because its height is known only once the
    // stretched memos are filled. The views are still in band coordinates, so they can go on
    // either page without running the hook twice.
    void placeMaster(const TfrxBand& band, const PrintContext& context)
    {
        double height = 0;
        ViewList views = prepareBand(band, context, &height);
        // With m_bottom 1000, a footer of 50 and m_y 900, a band of 60 would end at 960, past 950,
        // and moves to a new page. The small tolerance keeps an exact fit from breaking on
        // rounding. m_hasMaster lets a band taller than the page go onto a fresh one instead of
        // leaving an empty page before it.
        if (m_hasMaster && m_y + height > m_bottom - m_footerHeight + 1e-6) {
            finishPage();
            startPage(false);
        }
        moveViews(views, m_y);
        m_y += height;
        m_hasMaster = true;
    }

    void place(const TfrxBand& band, const PrintContext& context)
    {
        double height = 0;
        ViewList views = prepareBand(band, context, &height);
        moveViews(views, m_y);
        m_y += height;
    }

    // Turns band coordinates into page coordinates and gives the views to the page. The list is
    // left holding null pointers, so callers must not use it again.
    void moveViews(ViewList& views, double y)
    {
        for (auto& view : views) {
            view->Left += m_left;
            view->Top += y;
            m_page.Objects.push_back(std::move(view));
        }
    }

    // Copies, fills and aligns a band's views in band coordinates; the
    // band's height grows to hold stretched views.
    ViewList prepareBand(const TfrxBand& band, const PrintContext& context, double* heightOut)
    {
        ViewList views;
        double height = band.Height;
        for (const auto& view : band.Views) {
            auto copy = prepareView(*view, context);
            if (!copy)
                continue;
            // The height must be final before alignViews, which uses it for bottom and client
            // alignment. A memo at Top 10 that grew to 50 raises a band of 40 to 60.
            if (auto* memo = viewCast<TfrxMemoView>(copy.get());
                memo && memo->StretchMode == MemoStretch::ActualHeight)
                height = std::max(height, memo->Top + memo->Height);
            views.push_back(std::move(copy));
        }
        alignViews(views, height);
        if (heightOut)
            *heightOut = height;
        return views;
    }

    // Left and right views dock in list order. In a band 700 wide, left views of 50 and 30 land at
    // 0 and 50, and a right view of 40 lands at 660.
    void alignViews(ViewList& views, double bandHeight)
    {
        double leftEdge = 0;
        double rightEdge = m_width;
        for (auto& view : views) {
            switch (view->Align) {
            case ViewAlign::Left:
                view->Left = leftEdge;
                leftEdge += view->Width;
                break;
            case ViewAlign::Right:
                rightEdge -= view->Width;
                view->Left = rightEdge;
                break;
            case ViewAlign::Center:
                view->Left = (m_width - view->Width) / 2;
                break;
            case ViewAlign::Width:
                view->Left = 0;
                view->Width = m_width;
                break;
            case ViewAlign::Top:
                view->Top = 0;
                break;
            case ViewAlign::Bottom:
                view->Top = bandHeight - view->Height;
                break;
            case ViewAlign::None:
            case ViewAlign::Client:
                break;
            }
        }
        // Client views need a second pass because the docked edges are known only after all other
        // views. In the example above they get Left 80 and Width 580; if the docked views overlap,
        // the width is held at 0.
        for (auto& view : views) {
            if (view->Align == ViewAlign::Client) {
                view->Left = leftEdge;
                view->Top = 0;
                view->Width = std::max(0.0, rightEdge - leftEdge);
                view->Height = bandHeight;
            }
        }
    }

    // Returns a finished copy, or null when the view is hidden. The hook runs after the data is
    // filled, so it sees the real values, and before sizing, so its changes to text are measured.
    std::unique_ptr<TfrxView> prepareView(const TfrxView& design, const PrintContext& context)
    {
        std::unique_ptr<TfrxView> view = design.clone();
        fillData(*view, context);
        if (m_options.OnBeforePrint) {
            // A throwing hook costs a log line, not the report; the view goes on through the
            // remaining steps.
            try {
                m_options.OnBeforePrint(*view, context);
            } catch (const std::exception& error) {
                writeLog(m_options.Log, QStringLiteral("Report: before-print of \"%1\": %2")
                                            .arg(view->Description.isEmpty() ? view->Name : view->Description,
                                                 QString::fromUtf8(error.what())));
            }
        }
        // Tested after the hook so that it can hide a view per record. A hidden view takes no part
        // in the band's height or alignment.
        if (!view->Visible)
            return nullptr;
        finishView(*view);
        return view;
    }

    // A view without a dataset name of its own uses the one its band iterates.
    const ReportDataset* dataSetOf(const TfrxView& view, const PrintContext& context) const
    {
        if (view.DataSet.isEmpty())
            return context.DataSet;
        return m_options.find(view.DataSet);
    }

    void fillData(TfrxView& view, const PrintContext& context)
    {
        const ReportDataset* dataSet = view.DataField.isEmpty() ? nullptr : dataSetOf(view, context);
        // A view bound to another dataset shows that dataset's first record. The range test below
        // leaves the view unbound when there is none.
        const int record = dataSet == context.DataSet ? context.Record : 0;
        QVariant value;
        if (dataSet && record >= 0 && record < dataSet->recordCount())
            value = dataSet->value(record, view.DataField);
        const bool bound = dataSet && value.isValid();
        switch (view.kind()) {
        case ViewKind::Memo: {
            auto& memo = static_cast<TfrxMemoView&>(view);
            // A bound field replaces the memo text outright and its brackets are not expanded;
            // otherwise the references in the design text are.
            memo.Text = bound ? fieldText(value) : expandMemoText(memo.Text, context, m_options);
            break;
        }
        case ViewKind::Picture:
            if (bound) {
                auto& picture = static_cast<TfrxPictureView&>(view);
                // Accepts a ready image or encoded bytes. A null or empty value, or bytes that do
                // not decode, leaves the design's own picture in place.
                if (value.typeId() == QMetaType::QImage)
                    picture.setPicture(value.value<QImage>());
                else if (!value.isNull() && !value.toByteArray().isEmpty()
                         && !picture.setPictureBytes(value.toByteArray()))
                    writeLog(m_options.Log, QStringLiteral("Report: field \"%1\" holds no picture")
                                                .arg(view.DataField));
            }
            break;
        case ViewKind::Barcode:
            if (bound)
                static_cast<TfrxBarCodeView&>(view).Text = fieldText(value);
            break;
        case ViewKind::QRCode:
            if (bound)
                static_cast<TfrxQRcode&>(view).Text = fieldText(value);
            break;
        }
    }

    // Sizes that follow the content once the data is in.
    void finishView(TfrxView& view)
    {
        if (auto* memo = viewCast<TfrxMemoView>(&view)) {
            // Zeros are cleared before measuring, so a hidden zero does not count towards the
            // size. AutoWidth comes next because stretching measures the text at the resulting
            // width.
            if (memo->HideZeros && isZeroText(memo->Text))
                memo->Text.clear();
            if (memo->AutoWidth)
                memo->Width = measureMemo(*memo, -1).width();
            // Stretching only grows the memo; short text keeps the design height.
            if (memo->StretchMode == MemoStretch::ActualHeight)
                memo->Height = std::max(memo->Height, measureMemo(*memo, memo->Width).height());
        } else if (auto* qr = viewCast<TfrxQRcode>(&view)) {
            const double side = qrCodeSide(*qr);
            if (side > 0)
                qr->Width = qr->Height = side;
        }
    }

    const TfrxReport& m_report;
    const TfrxReportPage& m_design;
    const PrepareOptions& m_options;
    PreparedReport& m_output;
    PreparedPage m_page;
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_bottom = 0;
    double m_footerHeight = 0;
    double m_y = 0;
    bool m_hasMaster = false;
};

// Needs the complete page list, because the total is its size. It looks for the exact references
// that expandMemoText left in place.
void fillPageNumbers(PreparedReport& prepared)
{
    const QString total = QString::number(prepared.Pages.size());
    int number = 0;
    for (auto& page : prepared.Pages) {
        ++number;
        for (auto& object : page.Objects) {
            auto* memo = viewCast<TfrxMemoView>(object.get());
            if (!memo || !memo->Text.contains(QLatin1Char('#')))
                continue;
            memo->Text.replace(QStringLiteral("[Page#]"), QString::number(number));
            memo->Text.replace(QStringLiteral("[TotalPages#]"), total);
        }
    }
}

} // namespace

// The numbers are filled after the loop, so the total covers the pages of all design pages
// together.
PreparedReport prepareReport(const TfrxReport& report, const PrepareOptions& options)
{
    PreparedReport prepared;
    for (const auto& page : report.Pages) {
        PageBuilder builder(report, page, options, prepared);
        builder.build();
    }
    fillPageNumbers(prepared);
    return prepared;
}

} // namespace prismara::report
