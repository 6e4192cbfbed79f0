/*
 * Checks the client's field and report helpers in memory, with no server involved. A small dataset
 * of three names is the starting point for the sorting test and for the data source test, each on
 * its own copy. The data source test follows one edit from locating the row to applying the
 * change, and the last test lays out a report and compares its views before and after mirroring
 * for right-to-left reading.
 */
#include "client/session/FieldHelpers.h"
#include "client/session/ReportHelpers.h"
#include "framework/controls/db/ClientDataSetSource.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportUnits.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace prismara {
namespace {

using dataset::ClientDataSet;
using dataset::FieldDef;
using dataset::FieldType;

// Expects a dataset without fields, since they must be defined before createDataSet(). The names
// go in as b, c, a, neither ascending nor descending, so a first row of a or c can only come from
// sorting. Pic is left unset.
void MakeNames(ClientDataSet& ds)
{
    ds.addField(FieldDef{QStringLiteral("Id"), FieldType::Int32});
    ds.addField(FieldDef{QStringLiteral("Name"), FieldType::WideString, 20});
    ds.addField(FieldDef{QStringLiteral("Pic"), FieldType::Blob});
    ds.createDataSet();
    for (auto [id, name] : {std::pair{2, "b"}, std::pair{1, "c"}, std::pair{3, "a"}}) {
        ds.append();
        ds.setValue(QStringLiteral("Id"), id);
        ds.setValue(QStringLiteral("Name"), QString::fromLatin1(name));
        ds.post();
    }
}

TEST(FieldHelpers, SortToggleAndDefaults)
{
    ClientDataSet ds;
    MakeNames(ds);
    // The first call sorts ascending and puts a first, the second turns the order round and puts c
    // first, and the third returns to the ascending index, whose name ends in __IdxA.
    ASSERT_TRUE(ToggleSortIndex(ds, QStringLiteral("Name")));
    ds.first();
    EXPECT_EQ(FieldAsStrDef(ds, QStringLiteral("Name")), QStringLiteral("a"));
    ASSERT_TRUE(ToggleSortIndex(ds, QStringLiteral("Name")));
    ds.first();
    EXPECT_EQ(FieldAsStrDef(ds, QStringLiteral("Name")), QStringLiteral("c"));
    ASSERT_TRUE(ToggleSortIndex(ds, QStringLiteral("Name")));
    EXPECT_EQ(ds.indexName(), QStringLiteral("Name__IdxA"));
    // A blob column and an unknown column cannot be sorted; both give false, not an error.
    EXPECT_FALSE(ToggleSortIndex(ds, QStringLiteral("Pic")));
    EXPECT_FALSE(ToggleSortIndex(ds, QStringLiteral("Missing")));

    EXPECT_EQ(FieldAsIntDef(ds, QStringLiteral("Missing"), false), 0);
    // Text that is not a number reads as 0, the same as a missing field.
    EXPECT_EQ(FieldAsIntDef(ds, QStringLiteral("Name"), true), 0);
    EXPECT_EQ(FieldTextOrEmpty(ds, QStringLiteral("Pic")), QString());
    // The search ignores case and gives a zero-based position, or -1 when nothing matches.
    EXPECT_EQ(IndexOfText({QStringLiteral("A"), QStringLiteral("b")}, QStringLiteral("B")), 1);
    EXPECT_EQ(IndexOfText({}, QStringLiteral("B")), -1);
    EXPECT_TRUE(IsInteger(QStringLiteral(" 42")));
    EXPECT_FALSE(IsInteger(QStringLiteral("4.2")));
}

TEST(FieldHelpers, DeclaredFieldsFollowTheDatabaseKind)
{
    ClientDataSet ds;
    AddDataSetField(ds, QStringLiteral("q"), QStringLiteral("Name_a"), 50, QString(), QStringLiteral("TWideStringField"));
    AddDataSetField(ds, QStringLiteral("q"), QStringLiteral("Flag"), 0, QStringLiteral("TBooleanField"),
                    QStringLiteral("TBooleanField"));
    AddDataSetField(ds, QStringLiteral("q"), QStringLiteral("Odd"), 0, QStringLiteral("TGraphicField"),
                    QStringLiteral("TGraphicField"));
    // Three fields were declared but two exist: the graphic class is passed over without an error.
    ASSERT_EQ(ds.fieldCount(), 2);
    EXPECT_EQ(ds.fieldDef(QStringLiteral("Name_a")).size, 50);
    EXPECT_EQ(ds.fieldDef(QStringLiteral("Flag")).type, FieldType::Boolean);
}

TEST(ClientDataSetSource, ForwardsStateEditingAndApply)
{
    ClientDataSet ds;
    MakeNames(ds);
    ClientDataSetSource source(&ds);
    QSignalSpy states(&source, &Tx11DataSource::stateChanged);
    int applied = 0;
    // Takes the place of sending changes to a server. Merging the log marks them as applied, which
    // is why changeCount() is 0 afterwards.
    source.setApplyFunction([&](ClientDataSet& set) {
        ++applied;
        set.mergeChangeLog();
    });
    EXPECT_EQ(source.state(), TxDataState::Browse);
    EXPECT_EQ(source.fieldKind(QStringLiteral("Id")), TxFieldKind::Integer);
    EXPECT_EQ(source.fieldKind(QStringLiteral("name")), TxFieldKind::Text);
    ASSERT_TRUE(source.locate(QStringLiteral("Id"), 3));
    source.edit();
    EXPECT_EQ(source.state(), TxDataState::Edit);
    source.setValue(QStringLiteral("Name"), QStringLiteral("z"));
    source.applyUpdates();   // posts the pending edit first
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.value(QStringLiteral("Name")).toString(), QStringLiteral("z"));
    // Entering edit and posting back to browse make two changes; further signals are allowed.
    EXPECT_GE(states.count(), 2);
    // The dataset is closed behind the source's back, so the source has to follow it and not
    // remember an earlier state.
    ds.close();
    EXPECT_EQ(source.state(), TxDataState::Inactive);
    EXPECT_TRUE(source.isEmpty());
}

TEST(ReportHelpers, MirrorMovesViewsOfLaterPagesAndSwapsMemoSides)
{
    report::TfrxReport rep;
    rep.addPage();   // the data page stays as it is
    auto& page = rep.addPage();
    page.LeftMargin = page.RightMargin = 0;
    // With both margins at zero, the usable width is exactly 300 units.
    page.PaperWidth = report::mmFromUnits(300);
    auto& band = page.addBand(report::BandKind::MasterData, 100);
    auto& memo = band.add<report::TfrxMemoView>();
    memo.Left = 10;
    memo.Width = 50;
    memo.Frame.Left = true;
    auto& centred = band.add<report::TfrxMemoView>();
    centred.HAlign = report::TextHAlign::Center;
    centred.Frame.setAll(true);
    auto& first = rep.Pages[0].addBand(report::BandKind::MasterData, 10).add<report::TfrxMemoView>();
    first.Left = 10;

    MirrorReportForRTL(rep);
    // The new left edge is the page width less the old left edge and the view's width: 300 - 10 -
    // 50 = 240. The tolerance absorbs rounding from the conversion to millimetres.
    EXPECT_NEAR(memo.Left, 240, 1e-6);
    EXPECT_TRUE(memo.RTLReading);
    EXPECT_EQ(memo.HAlign, report::TextHAlign::Right);
    EXPECT_TRUE(memo.Frame.Right);
    EXPECT_FALSE(memo.Frame.Left);
    EXPECT_EQ(centred.HAlign, report::TextHAlign::Center);
    // Swapping the sides of a full frame changes nothing, and centred text stays centred.
    EXPECT_TRUE(centred.Frame.Left && centred.Frame.Right);
    // The same offset of 10 on the first page is untouched, so mirroring starts with the second
    // page.
    EXPECT_EQ(first.Left, 10);
}

} // namespace
} // namespace prismara
