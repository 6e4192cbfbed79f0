/*
 * Checks the table of numbered Arabic and English texts: insertion in order, what a repeated
 * number does in each duplicate mode, lookup by number or by position, and copying. Failures are
 * reported through ShowError and then leave as EAbortSilent. With no presenter set, that report
 * lands in the log, where the tests read it.
 */
#include "UiTestSupport.h"

#include "framework/ui/BiStrings.h"
#include "framework/ui/Q11FormMsg.h"
#include "framework/ui/SilentAbort.h"

namespace prismara {
namespace {

using testing::UiTest;

class BiStringsTest : public UiTest {};

// Returns the numbers in the table's own order, without sorting them, so comparing the result
// checks the order as well as the content.
std::vector<qint32> Ids(const TxBiStrings& table)
{
    std::vector<qint32> ids;
    for (const TxBilingualItem& item : table.Items())
        ids.push_back(item.ID);
    return ids;
}

TEST_F(BiStringsTest, AddKeepsTheTableSortedAndObeysTheDuplicateMode)
{
    const struct {
        TxDuplicateMode mode;
        // The other modes must settle the duplicate without needing this answer.
        int answer; // for DmAsk
        std::vector<qint32> ids;
        QString textOf3;
    } cases[] = {
        {DmReplace, 0, {1, 3, 7}, QStringLiteral("new")},
        {DmKeep, 0, {1, 3, 7}, QStringLiteral("old")},
        {DmAsk, TQ11FormMsg::kResultOk, {1, 3, 7}, QStringLiteral("new")},
        {DmAsk, TQ11FormMsg::kResultCancel, {1, 3, 7}, QStringLiteral("old")},
        {DmNewID, 0, {1, 3, 7, 8}, QStringLiteral("old")},
    };
    for (const auto& c : cases) {
        SetMessageBoxPresenterForTesting([&](TQ11FormMsg&) { return c.answer; });
        TxBiStrings table;
        // Added as 7, 3, 1 on purpose, so the expected 1, 3, 7 shows that Add itself keeps the
        // order.
        table.Add(7, QStringLiteral("س"), QStringLiteral("seven"));
        table.Add(3, QStringLiteral("ق"), QStringLiteral("old"));
        table.Add(1, QStringLiteral("و"), QStringLiteral("one"));
        // The repeated 3 is where the modes part. DmNewID leaves the old entry alone and stores
        // the new text under 8, one above the highest number.
        table.Add(3, QStringLiteral("ج"), QStringLiteral("new"), c.mode);
        EXPECT_EQ(Ids(table), c.ids) << "mode " << c.mode;
        EXPECT_EQ(table.GetText(3), c.textOf3) << "mode " << c.mode;
    }
}

TEST_F(BiStringsTest, DuplicateInErrorModeAbortsAndLeavesTheTable)
{
    TxBiStrings table;
    table.Add(4, QStringLiteral("أ"), QStringLiteral("a"));
    EXPECT_THROW(table.Add(4, QStringLiteral("ب"), QStringLiteral("b"), DmError), EAbortSilent);
    EXPECT_EQ(table.GetText(4), QStringLiteral("a"));
    // One message containing a line break, which LogLines returns as two entries.
    EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("ShowError: TxBiStrings.Add"), QStringLiteral("Item ID already exists.")}));
}

TEST_F(BiStringsTest, TextFollowsTheApplicationDirection)
{
    TxBiStrings table;
    table.Add(5, QStringLiteral("تاريخ"), QStringLiteral("Date"));
    UseArabic(true);
    EXPECT_EQ(table.GetText(5), QStringLiteral("تاريخ"));
    UseArabic(false);
    EXPECT_EQ(table.GetText(5), QStringLiteral("Date"));
    // With no fixed direction, the English text is expected.
    QApplication::setLayoutDirection(Qt::LayoutDirectionAuto);
    EXPECT_EQ(table.GetText(5), QStringLiteral("Date"));
}

TEST_F(BiStringsTest, MissingNumbersAndPositionsAbortWithTheirTexts)
{
    TxBiStrings table;
    table.Add(1, QString(), QStringLiteral("one"));
    EXPECT_THROW(table.GetText(12), EAbortSilent);
    // GetText takes a number but GetBilingualItem takes a position. The table holds one entry, so
    // position 1 is already past the end although number 1 exists.
    EXPECT_THROW(table.GetBilingualItem(1), EAbortSilent);
    EXPECT_THROW(table.GetBilingualItem(-1), EAbortSilent);
    EXPECT_EQ(table.GetBilingualItem(0), (TxBilingualItem{1, QString(), QStringLiteral("one")}));
    const QStringList lines = LogLines();
    // One line for each failed call; the successful lookup adds none.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("ShowError: The item (12) does not exist."));
    EXPECT_EQ(lines[1], QStringLiteral("ShowError: TxBiStrings.GetBilingualItem: item index out of range."));
}

TEST_F(BiStringsTest, AssignReplacesTheWholeTable)
{
    TxBiStrings source;
    source.Add(1, QStringLiteral("a1"), QStringLiteral("e1"));
    source.Add(2, QStringLiteral("a2"), QStringLiteral("e2"));
    TxBiStrings target;
    target.Add(2, QStringLiteral("x"), QStringLiteral("y"));
    target.Add(9, QStringLiteral("x"), QStringLiteral("y"));
    // Replaces rather than merges: entry 9 must vanish and entry 2 must take the source's texts.
    target.Assign(source);
    EXPECT_EQ(target, source);
}

} // namespace
} // namespace prismara
