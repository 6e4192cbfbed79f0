/*
 * Checks a combo box that shows Arabic or English texts while its data is a short code. The text
 * in the edit leads to a position in the list, and that position leads to the code, so the two
 * lists must stay in step. The layout direction of the form picks the language. The cases cover
 * reading and writing codes, the keys and the text they restore or clear, and when the focus may
 * leave.
 */
#include "ControlsTestSupport.h"

#include "framework/controls/Controls.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::testing;

namespace {

const QStringList kArabic{QString::fromUtf8("ذكر"), QString::fromUtf8("أنثى")};
const QStringList kEnglish{"Male", "Female"};
const QStringList kCodes{"M", "F"};

// A combo between two line edits. Member order matters: form must come first, since the other
// members are created as its children and it deletes them. The creation order also gives the Tab
// order that "moves on" relies on.
struct ComboForm {
    std::unique_ptr<QWidget> form = MakeForm();
    QLineEdit* before = new QLineEdit(form.get());
    Tx11FixedDropList* combo = new Tx11FixedDropList(form.get());
    QLineEdit* after = new QLineEdit(form.get());
    ComboForm()
    {
        combo->move(0, 40);
        after->move(0, 80);
        combo->setEntries(kArabic, kEnglish, kCodes);
    }
};

} // namespace

TEST(LookupCombo, CodesSurviveALanguageSwitch)
{
    ComboForm f;
    f.combo->setData("f"); // letter case ignored
    EXPECT_EQ(f.combo->currentText(), QStringLiteral("Female"));
    EXPECT_EQ(f.combo->Data(), QStringLiteral("F"));
    // Turning the form right-to-left swaps the texts but keeps the position: entry 1 goes from
    // "Female" to its Arabic text, and its code is still "F".
    f.form->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(f.combo->count(), 2);
    EXPECT_EQ(f.combo->itemText(0), kArabic[0]);
    EXPECT_EQ(f.combo->currentText(), kArabic[1]);
    EXPECT_EQ(f.combo->Data(), QStringLiteral("F"));
}

TEST(LookupCombo, DataReadAndWriteCases)
{
    const struct {
        QStringList values;
        const char* shownText; // typed text
        const char* data;
    } cases[] = {
        {kCodes, "female", "F"},   // text compared ignoring case
        {kCodes, "Other", ""},     // not an item
        {{"M"}, "Female", ""},     // no code at that position
        {{}, "Male", ""},          // no codes at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownText);
        ComboForm f;
        // The codes are replaced while both texts stay, so with {"M"} the text "Female" is found
        // at position 1, where there is no code, and the data is empty.
        f.combo->setValues(c.values);
        f.combo->setEditText(QString::fromLatin1(c.shownText));
        EXPECT_EQ(f.combo->Data(), QString::fromLatin1(c.data));
    }
    ComboForm f;
    f.combo->setData("F");
    f.combo->setData("X"); // unknown code: nothing selected, text cleared
    EXPECT_EQ(f.combo->currentIndex(), -1);
    EXPECT_EQ(f.combo->currentText(), QString());
}

// The text held when the focus arrives is what Escape brings back, so the focus is set while
// "Male" is shown and "F" is chosen afterwards. The spy comes after both setData calls, so it
// counts just what the key causes.
TEST(LookupCombo, KeysTable)
{
    struct KeyCase {
        const char* name;
        Qt::Key key;
        const char* textAfter;
        int changes;      // changed() signals
        bool focusMoved;  // to the control after
        bool listOpen;
    };
    const KeyCase cases[] = {
        {"Delete clears without a change", Qt::Key_Delete, "", 0, false, false},
        {"Backspace clears with a change", Qt::Key_Backspace, "", 1, false, false},
        {"Escape restores the entry text", Qt::Key_Escape, "Male", 0, false, false},
        {"Enter moves on", Qt::Key_Return, "Female", 0, true, false},
        {"Down moves on", Qt::Key_Down, "Female", 0, true, false},
        {"Page Down does nothing", Qt::Key_PageDown, "Female", 0, false, false},
        {"Space opens the list", Qt::Key_Space, "Female", 0, false, true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ComboForm f;
        f.combo->setData("M");
        ASSERT_TRUE(ShowActive(f.form.get()));
        f.combo->setFocus(Qt::TabFocusReason); // entry text: Male
        f.combo->setData("F");
        QSignalSpy changes(f.combo, &Tx11CustomLookupCombo::changed);
        QTest::keyClick(f.combo, c.key);
        EXPECT_EQ(f.combo->currentText(), QString::fromLatin1(c.textAfter));
        EXPECT_EQ(changes.count(), c.changes);
        EXPECT_EQ(f.after->hasFocus(), c.focusMoved);
        EXPECT_EQ(f.combo->isListOpen(), c.listOpen);
        // Space leaves the popup open; closing it keeps it from outliving this pass.
        f.combo->hidePopup();
    }
}

TEST(LookupCombo, EscapeWithABlankEntryClearsTheSelection)
{
    ComboForm f;
    ASSERT_TRUE(ShowActive(f.form.get()));
    f.combo->setFocus(Qt::TabFocusReason);
    // The focus came in while nothing was selected, so the entry text is blank and Escape goes
    // back to that, not to "Male".
    f.combo->setData("M");
    QTest::keyClick(f.combo, Qt::Key_Escape);
    EXPECT_EQ(f.combo->currentIndex(), -1);
    EXPECT_EQ(f.combo->Data(), QString());
}

TEST(LookupCombo, ALetterOpensTheListAtItsItem)
{
    ComboForm f;
    ASSERT_TRUE(ShowActive(f.form.get()));
    f.combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.combo, Qt::Key_F, Qt::NoModifier);
    EXPECT_TRUE(f.combo->isListOpen());
    // "Female" is the second entry of the left-to-right list, hence row 1.
    EXPECT_EQ(f.combo->view()->currentIndex().row(), 1);
    f.combo->hidePopup();
}

// With the limit on, the focus comes back when the text is neither empty nor an entry; "female"
// passes because letter case is ignored. With the limit off, "Nobody" may leave as well.
TEST(LookupCombo, LimitToListKeepsTheFocusOnAStrangeText)
{
    const struct {
        const char* text;
        bool limit;
        bool stays;
    } cases[] = {{"Nobody", true, true}, {"female", true, false}, {"", true, false},
                 {"Nobody", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ComboForm f;
        f.combo->setLimitToList(c.limit);
        ASSERT_TRUE(ShowActive(f.form.get()));
        f.combo->setFocus(Qt::TabFocusReason);
        f.combo->setEditText(QString::fromLatin1(c.text));
        f.after->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(f.combo->hasFocus(), c.stays);
    }
}

// The codes are a list apart from the items, so emptying the items alone would leave codes for
// positions that no longer exist.
TEST(LookupCombo, ClearingAlsoClearsTheCodes)
{
    ComboForm f;
    f.combo->Clear();
    EXPECT_EQ(f.combo->count(), 0);
    EXPECT_TRUE(f.combo->Values().isEmpty());
}
