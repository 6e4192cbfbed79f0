/*
 * Checks that a data set orders, finds, edits and restores texts alike whichever characters they
 * hold, with decimals and nulls alongside. Both tests load the same five rows into a data set of
 * their own. One switches orders and reads the ids back by view position, then locates rows and
 * checks which became current. The other posts edits on located rows, counts the changes left,
 * cancels them and ends with a unique index refusing a duplicate.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"

#include <gtest/gtest.h>

using namespace prismara::dataset;

// Texts are kept one byte a character when they are ASCII and as UTF-16
// otherwise: order, search and edits must not see the difference.
namespace {

// Ids follow the load order, which the tests use to name rows. Rows loaded between beginLoad and
// endLoad are not counted as changes: the later changeCount of 5 covers edits alone.
void makeNames(ClientDataSet& ds)
{
    ds.setFields({{QStringLiteral("Id"), FieldType::Int32},
                  {QStringLiteral("Name"), FieldType::WideString},
                  {QStringLiteral("Price"), FieldType::Bcd, 10, 2}});
    ds.createDataSet();
    ds.beginLoad();
    ds.loadRow({1, QStringLiteral("zaid"), QStringLiteral("10.5")});
    ds.loadRow({2, QStringLiteral("Ádam"), QStringLiteral("9")});
    ds.loadRow({3, QStringLiteral("محمد"), QStringLiteral("-1.25")});
    ds.loadRow({4, QStringLiteral("adam"), QVariant()});
    ds.loadRow({5, QStringLiteral("Zaid"), QStringLiteral("100")});
    ds.endLoad();
}

QList<int> idsInView(ClientDataSet& ds)
{
    QList<int> ids;
    for (int row = 0; row < ds.recordCount(); ++row)
        ids << ds.valueAt(row, 0).toInt();
    return ids;
}

} // namespace

TEST(TypedStorage, OrderAndSearchOverMixedTexts)
{
    ClientDataSet ds;
    makeNames(ds);

    ds.setIndexFieldNames(QStringLiteral("Name"));
    // By code unit: Z (0x5A), a (0x61), z (0x7A), Á (0xC1), then Arabic from 0x600 up.
    EXPECT_EQ(idsInView(ds), (QList<int>{5, 4, 1, 2, 3}));   // as QString::compare orders them
    ds.addIndex({QStringLiteral("ByNameCi"), {QStringLiteral("Name")}, false, false, true});
    ds.setIndexName(QStringLiteral("ByNameCi"));
    const QList<int> ci = idsInView(ds);
    // Only the two ends are pinned: rows 1 and 5 are equal once case is ignored, so their mutual
    // order is left open.
    EXPECT_EQ(ci.indexOf(4), 0);
    EXPECT_EQ(ci.last(), 3);
    ds.setIndexFieldNames(QStringLiteral("Price"));   // decimals by number, null first
    // Null, -1.25, 9, 10.5, 100. Compared as text, 9 would come last.
    EXPECT_EQ(idsInView(ds), (QList<int>{4, 3, 2, 1, 5}));

    ds.setIndexFieldNames(QString());
    EXPECT_TRUE(ds.locate(QStringLiteral("Name"), {QStringLiteral("مح")}, LocateOption::PartialKey));
    EXPECT_EQ(ds.value(QStringLiteral("Id")).toInt(), 3);
    // Case folding has to reach past ASCII, yet the accent still counts: row 4, "adam", must not
    // match.
    EXPECT_TRUE(ds.locate(QStringLiteral("Name"), {QStringLiteral("ádam")}, LocateOption::CaseInsensitive));
    EXPECT_EQ(ds.value(QStringLiteral("Id")).toInt(), 2);
    EXPECT_TRUE(ds.locate(QStringLiteral("Name"), {QStringLiteral("ZA")},
                          LocateOption::CaseInsensitive | LocateOption::PartialKey));
    EXPECT_EQ(ds.value(QStringLiteral("Id")).toInt(), 1);
    // Case-sensitively neither "zaid" nor "Zaid" starts with "ZA".
    EXPECT_FALSE(ds.locate(QStringLiteral("Name"), {QStringLiteral("ZA")}, LocateOption::PartialKey));
    EXPECT_TRUE(ds.locate(QStringLiteral("Price"), {QStringLiteral("10.50")}));   // the same number
    EXPECT_EQ(ds.value(QStringLiteral("Id")).toInt(), 1);
    EXPECT_TRUE(ds.locate(QStringLiteral("Price"), {QVariant()}));
    EXPECT_EQ(ds.value(QStringLiteral("Id")).toInt(), 4);
}

TEST(TypedStorage, EditsBetweenTextFormsAndBackAreUndone)
{
    ClientDataSet ds;
    makeNames(ds);
    // Shorter, longer, ASCII to Arabic, Arabic to ASCII, to null and back.
    const QList<std::pair<int, QVariant>> edits = {
        {1, QStringLiteral("z")},          {1, QStringLiteral("a much longer name than before")},
        {2, QStringLiteral("عادل")},       {3, QStringLiteral("Mo")},
        {4, QVariant()},                   {5, QStringLiteral("")},
    };
    for (const auto& [id, name] : edits) {
        // The edit, the new value and the post all act on the current row, so locate has to
        // succeed first.
        ASSERT_TRUE(ds.locate(QStringLiteral("Id"), {id}));
        ds.edit();
        ds.setValue(QStringLiteral("Name"), name);
        ds.post();
        EXPECT_TRUE(sameValue(ds.value(QStringLiteral("Name")), name)) << id;
        // Row 5 gets an empty text, which must not turn into null; only row 4 does.
        EXPECT_EQ(ds.value(QStringLiteral("Name")).isNull(), name.isNull()) << id;
    }
    EXPECT_EQ(ds.changeCount(), 5);   // 1 edited twice
    // The other rows' texts stay whole after edits that wrote in place.
    ASSERT_TRUE(ds.locate(QStringLiteral("Id"), {4}));
    ds.edit();
    ds.setValue(QStringLiteral("Name"), QStringLiteral("adam"));
    ds.post();
    // Changes are counted per row against the loaded values, so row 4 drops out and 1, 2, 3 and 5
    // remain.
    EXPECT_EQ(ds.changeCount(), 4);   // back to what it was: no change left

    ds.cancelUpdates();
    EXPECT_EQ(ds.changeCount(), 0);
    const QStringList names = {QStringLiteral("zaid"), QStringLiteral("Ádam"), QStringLiteral("محمد"),
                               QStringLiteral("adam"), QStringLiteral("Zaid")};
    for (int row = 0; row < ds.recordCount(); ++row)
        EXPECT_EQ(ds.valueAt(row, 1).toString(), names[row]) << row;

    // "zaid" and "Zaid" may stand side by side here, as the last flag, set for ByNameCi, is off.
    ds.addIndex({QStringLiteral("UniqueName"), {QStringLiteral("Name")}, false, true, false});
    ds.append();
    ds.setValue(QStringLiteral("Id"), 6);
    ds.setValue(QStringLiteral("Name"), QStringLiteral("محمد"));
    EXPECT_THROW(ds.post(), DataSetError);
    // The refused post leaves the new row open with its Id, so replacing the name is enough to
    // post it.
    ds.setValue(QStringLiteral("Name"), QStringLiteral("محمود"));
    ds.post();
    EXPECT_EQ(ds.recordCount(), 6);
}
