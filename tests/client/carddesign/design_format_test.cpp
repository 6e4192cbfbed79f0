// The stored form of a card design: the report the surfaces become, and
// the records read back from it.
#include "DesignSamples.h"

#include "client/carddesign/DesignFormat.h"
#include "client/carddesign/DesignMaps.h"
#include "platform/report/ReportFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace prismara::testing {
namespace {

using namespace report;

// Takes card designs through their stored form and back: BuildDesignReport turns the two surfaces
// into report pages, saveReport and loadReport carry them as bytes, and ReadDesignReport rebuilds
// the elements. Reports whose views lie straight on the page go through ReadPageDesignReport
// instead, once the first reader has returned false. The remaining tests fix the page properties,
// the rules for empty sides, and the number maps for frames and alignment that both directions
// share. This helper compares elements pairwise in order, so a reader that returns the right
// elements in another order fails too.
void expectSameElements(const std::vector<TObject_Data>& expected, const std::vector<TObject_Data>& actual)
{
    // Stops before the loop could index past the shorter list. It leaves only this helper, so the
    // calling test carries on.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Comparable(expected[i]), Comparable(actual[i]))
            << "element " << i << " (" << expected[i].Kind.toStdString() << ' ' << expected[i].Name.toStdString() << ')';
}

// A design must survive the trip in both directions: equal records after reading, and equal bytes
// after building again from what was read.
TEST(DesignFormat, EightKindsSaveAndReadBackToEqualRecords)
{
    QTemporaryDir dir;
    const CardDesign design = EightKindDesign(dir.path());
    const QByteArray bytes = saveReport(BuildDesignReport(design, DesignPageChoices{}));
    // The same design always gives the same bytes.
    EXPECT_EQ(bytes, saveReport(BuildDesignReport(design, DesignPageChoices{})));

    TfrxReport loaded;
    ASSERT_TRUE(loadReport(bytes, loaded));
    CardDesign read;
    int extracted = 0;
    // The reader calls this once for each stored picture and keeps the returned path as that
    // asset's file. The callback writes nothing and builds the name from the asset's number, which
    // is why the back background is expected under asset4.
    ASSERT_TRUE(ReadDesignReport(loaded, read, [&](DesignAsset asset) {
        ++extracted;
        return QStringLiteral("/tmp/asset%1.png").arg(int(asset));
    }));
    EXPECT_EQ(extracted, 5);
    expectSameElements(design.Front.Elements, read.Front.Elements);
    expectSameElements(design.Back.Elements, read.Back.Elements);
    EXPECT_TRUE(read.Front.UseColor);
    EXPECT_EQ(read.Front.Color, design.Front.Color);
    EXPECT_FALSE(read.Back.UseColor);
    EXPECT_EQ(read.assetFile(DesignAsset::BackBackground), QStringLiteral("/tmp/asset4.png"));

    // Read back and written again, the design stores the same bytes.
    read.Front.Size = design.Front.Size;
    read.Back.Size = design.Back.Size;
    // The sizes are copied over from the original first because the page dimensions are computed
    // from them; a different size would change the bytes.
    EXPECT_EQ(saveReport(BuildDesignReport(read, DesignPageChoices{})), bytes);

    // Codes show their placeholder pictures on the surface.
    for (const auto& e : read.Front.Elements)
        if (SameKind(e.Kind, ElementKindText::QRBarcode) || SameKind(e.Kind, ElementKindText::Barcode))
            EXPECT_TRUE(e.PictureFile.startsWith(u':')) << e.PictureFile.toStdString();
}

// Surface pixels become millimetres at 0.284 each, so the back's 330 pixels give 93.72 mm. The two
// sides take their orientation from separate choices, while the one duplex choice applies to both
// pages.
TEST(DesignFormat, PagesKeepTheSurfaceScaleAndTheRowChoices)
{
    QTemporaryDir dir;
    CardDesign design = EightKindDesign(dir.path());
    design.Back.Size = QSize(330, 207);
    DesignPageChoices choices;
    // Paper type 0 comes out as landscape and 1 as portrait, so this test gives the two pages
    // different orientations.
    choices.PaperType = 0;
    choices.PaperType2 = 1;
    choices.DuplexType = 2;
    choices.QrSeparator = QStringLiteral("-");
    const TfrxReport report = BuildDesignReport(design, choices);

    ASSERT_EQ(report.Pages.size(), 2u);
    // The same data set name must appear in the report's list and on the band, or the band would
    // refer to a data set the report doesn't declare.
    EXPECT_EQ(report.DataSets, QStringList{QStringLiteral("dbTable")});
    ASSERT_NE(report.findVariable(QStringLiteral("LogoPath")), nullptr);
    const TfrxReportPage& front = report.Pages[0];
    EXPECT_EQ(front.PaperSize, kPaperCustom);
    EXPECT_DOUBLE_EQ(front.PaperWidth, 92.016);   // 324 px at 0.284 mm
    EXPECT_DOUBLE_EQ(front.PaperHeight, 58.22);   // 205 px
    EXPECT_EQ(front.Orientation, PageOrientation::Landscape);
    EXPECT_EQ(front.LeftMargin + front.TopMargin + front.RightMargin + front.BottomMargin, 0);
    EXPECT_EQ(front.Duplex, DuplexMode::Horizontal);
    EXPECT_EQ(front.Color, design.Front.Color);
    const TfrxReportPage& back = report.Pages[1];
    EXPECT_DOUBLE_EQ(back.PaperWidth, 330 * 0.284);
    EXPECT_EQ(back.Orientation, PageOrientation::Portrait);
    EXPECT_EQ(back.Duplex, DuplexMode::Horizontal);
    ASSERT_EQ(front.Bands.size(), 1u);
    EXPECT_EQ(front.Bands[0].Kind, BandKind::MasterData);
    EXPECT_EQ(front.Bands[0].DataSet, QStringLiteral("dbTable"));
    // The front band starts 10 units down and the back band at 0, so the two sides can't share one
    // offset.
    EXPECT_EQ(front.Bands[0].Top, 10);
    EXPECT_EQ(back.Bands[0].Top, 0);

    // Views: background first, then pictures and codes, then memos.
    const ViewList& views = front.Bands[0].Views;
    // The order is fixed: the background at 0, pictures from 1, the QR code at 4, the barcode at 5
    // and the memos at 6 and 7. The index lookups below depend on it.
    ASSERT_EQ(views.size(), 8u);
    EXPECT_EQ(views[0]->Description, QStringLiteral("Background1"));
    EXPECT_EQ(views[6]->kind(), ViewKind::Memo);
    EXPECT_EQ(views[7]->kind(), ViewKind::Memo);
    const auto* qr = viewCast<TfrxQRcode>(views[4].get());
    ASSERT_NE(qr, nullptr);
    // The separator chosen for the row travels in the QR view's hint.
    EXPECT_EQ(qr->Hint, QStringLiteral("-"));
    EXPECT_FALSE(qr->Frame.any());
    EXPECT_EQ(qr->Restrictions, DontSize);
    const auto* barcode = viewCast<TfrxBarCodeView>(views[5].get());
    ASSERT_NE(barcode, nullptr);
    // On the front the barcode's text is the field name; the next test shows that a back barcode
    // gets sample digits instead.
    EXPECT_EQ(barcode->Text, QStringLiteral("Staff_No"));
    EXPECT_EQ(barcode->Frame.Style, FrameStyle::Dash);
    const auto* caption = viewCast<TfrxMemoView>(views[7].get());
    EXPECT_EQ(caption->Text, QStringLiteral("Employee card"));
    // A fixed caption keeps its words in Text and has no field, which sets it apart from a memo
    // bound to data.
    EXPECT_TRUE(caption->DataField.isEmpty());
    EXPECT_FALSE(caption->Frame.any());   // pen style 5: no border at all
}

// Whether a side has elements decides what is built: a back without any gets no page, even with a
// size and a colour set, while the front always gets its page here but loses its colour.
TEST(DesignFormat, EmptyBackAndUncolouredFront)
{
    CardDesign design;
    design.Front.Size = QSize(324, 205);
    design.Front.UseColor = true;
    design.Front.Color = Qt::red;
    design.Back.Size = QSize(324, 205);
    design.Back.UseColor = true;
    design.Back.Color = Qt::blue;
    TfrxReport report = BuildDesignReport(design, DesignPageChoices{});
    ASSERT_EQ(report.Pages.size(), 1u);
    EXPECT_FALSE(report.Pages[0].Color.isValid());   // no front element: no colour

    // A back barcode shows sample digits; an unknown type is stored as the default.
    TObject_Data barcode;
    // Fills in the defaults first, so that the kind, name and type assigned below are the ones
    // that remain.
    InitElement(barcode, true);
    barcode.Kind = ElementKindText::Barcode;
    barcode.Name = QStringLiteral("Staff_No");
    barcode.BarcodeType = QStringLiteral("bcNoSuchType");
    design.Back.Elements.push_back(barcode);
    report = BuildDesignReport(design, DesignPageChoices{});
    // A single back element is enough to bring in the second page, and with it the back's colour.
    ASSERT_EQ(report.Pages.size(), 2u);
    EXPECT_EQ(report.Pages[1].Color, QColor(Qt::blue));
    const auto* view = viewCast<TfrxBarCodeView>(report.Pages[1].Bands[0].Views[0].get());
    EXPECT_EQ(view->Text, QStringLiteral("12345678"));
    EXPECT_EQ(view->BarType, QStringLiteral("bcCode_2_5_interleaved"));
}

// Here the views are added to the page itself and there is no band, unlike in the reports that
// BuildDesignReport makes.
TEST(DesignFormat, ViewsLyingOnPagesAreReadByThePageReader)
{
    TfrxReport report;
    TfrxReportPage& page = report.addPage();
    page.PaperWidth = 92.016;
    page.PaperHeight = 58.22;
    page.Orientation = PageOrientation::Landscape;
    auto& memo = page.add<TfrxMemoView>();
    memo.Text = QStringLiteral("Name");
    memo.Left = 5;
    memo.Width = 50;
    memo.Height = 20;
    auto& barcode = page.add<TfrxBarCodeView>();
    barcode.Description = QStringLiteral("Staff_No");
    barcode.BarType = QStringLiteral("BCCODE39");

    CardDesign design;
    // The band reader reports failure and leaves the design empty, so the same design object can
    // be handed to the page reader next.
    EXPECT_FALSE(ReadDesignReport(report, design, {}));
    EXPECT_TRUE(design.Front.Elements.empty());
    const PageDesignSizes sizes = ReadPageDesignReport(report, design, {});
    // The page's report units, rounded (not cut to 0 for a fraction).
    EXPECT_EQ(sizes.Front, QSize(348, 220));
    EXPECT_EQ(sizes.PaperType, 0);
    ASSERT_EQ(design.Front.Elements.size(), 2u);
    // The barcode comes first although the memo was added first, so elements can't be matched to
    // views by index. Its name comes from the view's description.
    EXPECT_EQ(design.Front.Elements[0].Name, QStringLiteral("Staff_No"));
    // The type is matched without regard to case and stored in its usual spelling.
    EXPECT_EQ(design.Front.Elements[0].BarcodeType, QStringLiteral("bcCode39"));
    EXPECT_EQ(design.Front.Elements[1].Caption, QStringLiteral("Name"));
    EXPECT_EQ(design.Front.Elements[1].Kind, QStringLiteral("Text"));
}

// Pen styles 0 to 4 convert both ways without loss. Style 5 and the unknown 9 give no frame style
// at all, so the style listed for them in the table is never compared.
TEST(DesignFormat, FrameAndAlignMaps)
{
    struct Case { int pen; bool frame; FrameStyle style; };
    for (const Case& c : {Case{0, true, FrameStyle::Solid}, Case{1, true, FrameStyle::Dash}, Case{2, true, FrameStyle::Dot},
                          Case{3, true, FrameStyle::DashDot}, Case{4, true, FrameStyle::DashDotDot},
                          Case{5, false, FrameStyle::Solid}, Case{9, false, FrameStyle::Solid}}) {
        const auto style = PenStyleToFrameStyle(c.pen);
        EXPECT_EQ(style.has_value(), c.frame) << c.pen;
        if (style) {
            EXPECT_EQ(*style, c.style);
            EXPECT_EQ(FrameStyleToPenStyle(*style), c.pen);
        }
    }
    // The report's double frame is a border, never "no border".
    EXPECT_EQ(FrameStyleToPenStyle(FrameStyle::Double), PenSolid);

    struct AlignCase { int element; ViewAlign view; int back; };
    // Only 0 and 2 to 5 survive a round trip. Element value 1 and the unknown 7 both become None,
    // which reads back as 0.
    for (const AlignCase& c : {AlignCase{0, ViewAlign::None, 0}, AlignCase{1, ViewAlign::None, 0},
                               AlignCase{2, ViewAlign::Bottom, 2}, AlignCase{3, ViewAlign::Left, 3},
                               AlignCase{4, ViewAlign::Right, 4}, AlignCase{5, ViewAlign::Client, 5},
                               AlignCase{7, ViewAlign::None, 0}}) {
        EXPECT_EQ(AlignToReport(c.element), c.view) << c.element;
        EXPECT_EQ(AlignFromReport(c.view), c.back) << c.element;
    }
    // Top and Center have no element value of their own, so reading them also falls back to 0.
    EXPECT_EQ(AlignFromReport(ViewAlign::Top), 0);
    EXPECT_EQ(AlignFromReport(ViewAlign::Center), 0);
}

} // namespace
} // namespace prismara::testing
