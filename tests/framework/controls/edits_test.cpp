/*
 * Checks the number, time and button edits at three points: the filter on typed keys, the check
 * when focus leaves, and the conversions that read or set a value. Keys go through the filter,
 * while setText goes round it, so the exit tests use setText to plant text that could not be
 * typed. An exit test shows the form, focuses the edit, sets the text and moves the focus on, then
 * looks at the recorded messages, the focus and the final text. Other tests cover the focus keys,
 * the colours, the inner button and how a speed button click sets off the exit checks.
 */
#include "ControlsTestSupport.h"

#include "framework/controls/Controls.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::testing;

namespace {

struct TypingCase {
    TxDataEntry entry;
    const char* typed; // UTF-8
    const char* expected;
};

// The form with an edit under test and a second control to move to.
struct EditForm {
    // Must stay above next, whose initializer uses it. The form owns next as its child and deletes
    // it.
    std::unique_ptr<QWidget> form = MakeForm();
    QLineEdit* next = new QLineEdit(form.get());
};

} // namespace

TEST(Tx11Edit, TypingFilter)
{
    // An unfit character is dropped alone and typing goes on: the second point of "1.2.3" is lost,
    // leaving "1.23". A minus is kept only at the start, so "12-3" becomes "123". An integer edit
    // drops the point itself, which turns "1.5" into "15".
    const TypingCase cases[] = {
        {DeInteger, "12-3", "123"},
        {DeInteger, "-12", "-12"},
        {DeInteger, "a1b2", "12"},
        {DeInteger, "١٢٣", "123"},         // Arabic-Indic digits are stored as ASCII
        {DeInteger, "۴۵", "45"},           // Eastern Arabic-Indic too
        {DeInteger, "1.5", "15"},
        {DeFloat, "-0.5", "-0.5"},
        {DeFloat, "1.2.3", "1.23"},
        {DeFloat, "٣٫٥", "3.5"},           // with the Arabic decimal separator
        {DeFloat, "0.-5", "0.5"},
        {DeAnything, "a-b.c", "a-b.c"},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.typed);
        EditForm f;
        auto* edit = new Tx11Edit(f.form.get());
        edit->setDataEntry(c.entry);
        TypeText(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.expected));
    }
}

TEST(Tx11Edit, MinusReplacesASelectedText)
{
    EditForm f;
    auto* edit = new Tx11Edit(f.form.get());
    edit->setDataEntry(DeInteger);
    edit->setText("42");
    edit->selectAll();
    // After selectAll the cursor stands behind "42", where a minus would be dropped. The filter
    // must see that the selection is about to be replaced, which puts the minus first.
    QTest::keyClicks(edit, "-7");
    EXPECT_EQ(edit->text(), QStringLiteral("-7"));
}

struct ExitCase {
    TxDataEntry entry;
    const char* text;
    bool refused;
    const char* textAfter;
};

TEST(Tx11Edit, ExitCheck)
{
    // The integer limits are those of a signed 32-bit value, both ends included. Empty text passes
    // and stays empty, and DeAnything is not checked at all. Arabic-Indic digits are accepted and
    // end up as ASCII.
    const ExitCase cases[] = {
        {DeInteger, "12-", true, "12-"},
        {DeInteger, "2147483648", true, "2147483648"},  // beyond 32 bits: refused, not 0
        {DeInteger, "-2147483649", true, "-2147483649"},
        {DeInteger, "2147483647", false, "2147483647"},
        {DeInteger, "-2147483648", false, "-2147483648"},
        {DeInteger, "", false, ""},
        {DeInteger, "١٢", false, "12"},
        {DeFloat, "0.5", false, "0.5"},
        {DeFloat, "0,5", true, "0,5"},
        {DeFloat, "1e", true, "1e"},
        {DeAnything, "12-", false, "12-"},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.text);
        ErrorRecorder errors;
        EditForm f;
        auto* edit = new Tx11Edit(f.form.get());
        edit->setDataEntry(c.entry);
        ASSERT_TRUE(ShowActive(f.form.get()));
        // The edit must hold the focus first, or moving to the next control would not count as
        // leaving it.
        edit->setFocus();
        edit->setText(QString::fromUtf8(c.text)); // as pasted
        f.next->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(errors.texts.size(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(errors.texts.value(0), QStringLiteral("Incorrect number."));
            // A refusal brings the focus back and leaves the text as it was, so the user can
            // correct it.
            EXPECT_TRUE(edit->hasFocus());
        } else {
            EXPECT_TRUE(f.next->hasFocus());
        }
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.textAfter));
    }
}

TEST(Tx11Edit, NumberMessageFollowsTheApplicationLanguage)
{
    // Kept in a named variable so that the direction lasts to the end of the test and is then
    // restored. The form itself is left to right, so the Arabic message can only come from the
    // application's direction.
    AppDirection arabic(Qt::RightToLeft);
    ErrorRecorder errors;
    EditForm f;
    auto* edit = new Tx11Edit(f.form.get());
    edit->setDataEntry(DeInteger);
    ASSERT_TRUE(ShowActive(f.form.get()));
    edit->setFocus();
    edit->setText("9999999999");
    f.next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(errors.texts, QStringList{QString::fromUtf8("الرقم غير صحيح.")});
}

TEST(Tx11Edit, TypedAccess)
{
    EditForm f;
    auto* edit = new Tx11Edit(f.form.get());
    EXPECT_TRUE(edit->IsEmpty());
    EXPECT_EQ(edit->AsInteger(), 0);
    edit->setText("abc");
    EXPECT_EQ(edit->AsInteger(), 0);
    EXPECT_EQ(edit->AsFloat(), 0.0);
    // Beyond 32 bits the result is 0, as for text that is no number, and not a wrapped value.
    edit->setText("3000000000");
    EXPECT_EQ(edit->AsInteger(), 0);
    edit->setAsFloat(2.5);
    EXPECT_EQ(edit->text(), QStringLiteral("2.5"));
    edit->setAsInteger(-17);
    EXPECT_EQ(edit->AsInteger(), -17);
}

TEST(Tx11Edit, EnterAndArrowsMoveTheFocus)
{
    auto form = MakeForm();
    // The order of creation sets the tab order a, b, c that the keys follow. The time edit in the
    // middle shows that it handles them as well.
    auto* a = new Tx11Edit(form.get());
    auto* b = new Tx11TimeEdit(form.get());
    auto* c = new Tx11Edit(form.get());
    ASSERT_TRUE(ShowActive(form.get()));
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_TRUE(b->hasFocus());
    QTest::keyClick(b, Qt::Key_Down);
    EXPECT_TRUE(c->hasFocus());
    QTest::keyClick(c, Qt::Key_Up);
    EXPECT_TRUE(b->hasFocus());
    QTest::keyClick(b, Qt::Key_Up, Qt::ShiftModifier); // with Shift: stays
    EXPECT_TRUE(b->hasFocus());
}

TEST(Tx11Edit, ColourFollowsEnabled)
{
    EditForm f;
    auto* edit = new Tx11Edit(f.form.get());
    edit->setColorDisabled(QColor(1, 2, 3));
    edit->setEnabled(false);
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(1, 2, 3));
    edit->setEnabled(true);
    // Enabling brings back the white background, not the colour set for the disabled state.
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 255));
}

struct TimeCase {
    const char* text;
    // Turns on the range check. Without it, times such as 25:00 are accepted as they are.
    bool check;
    bool refused;
    const char* textAfter;
};

TEST(Tx11TimeEdit, ExitRewritesOrRefuses)
{
    // A single minute digit counts as tens, so "7.3" becomes 07:30. With no separator the first
    // two digits are the hour and the rest is dropped: "1230" gives 12:00. Empty text becomes
    // 00:00.
    const TimeCase cases[] = {
        {"7.3", false, false, "07:30"},  {"1230", false, false, "12:00"},
        {"9:5", false, false, "09:50"},  {"", false, false, "00:00"},
        {"23:59", true, false, "23:59"}, {"24:00", true, true, "24:00"},
        {"12:75", true, true, "12:75"},  // minutes over 59 refused
        {"12:75", false, false, "12:75"}, {"25:00", false, false, "25:00"},
        {"٠٧:٣٠", true, false, "07:30"},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.text);
        ErrorRecorder errors;
        EditForm f;
        auto* edit = new Tx11TimeEdit(f.form.get());
        edit->setCheckTime(c.check);
        ASSERT_TRUE(ShowActive(f.form.get()));
        edit->setFocus();
        edit->setText(QString::fromUtf8(c.text));
        f.next->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(errors.texts.size(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(errors.texts.value(0), QStringLiteral("Incorrect time."));
        }
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.textAfter));
    }
}

TEST(Tx11TimeEdit, TypingFilter)
{
    EditForm f;
    auto* edit = new Tx11TimeEdit(f.form.get());
    // One colon and one point are let through. The letter, the second colon and the second point
    // are dropped, which leaves 12:34.56.
    QTest::keyClicks(edit, "1a2:3:4.5.6");
    EXPECT_EQ(edit->text(), QStringLiteral("12:34.56"));
}

TEST(Tx11TimeEdit, ParseRules)
{
    // The result is hours times 100 plus minutes: "9:5" is 9 and 50, so 950. Each side is cut to
    // two digits, so "123:456" gives 1245. An hour that is no number gives no value.
    EXPECT_EQ(ParseTimeText("9:5"), 950);
    EXPECT_EQ(ParseTimeText("123:456"), 1245);
    EXPECT_EQ(ParseTimeText("ab:10"), std::nullopt);
}

TEST(SpeedButton, ExitChecksRunBeforeItActs)
{
    // The time check cancels the click; the number check reports and lets it act.
    const struct {
        bool timeEdit;
        int clicks;
        const char* message;
    } cases[] = {{true, 0, "Incorrect time."}, {false, 1, "Incorrect number."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ErrorRecorder errors;
        auto form = MakeForm();
        QLineEdit* edit;
        if (c.timeEdit) {
            auto* t = new Tx11TimeEdit(form.get());
            t->setCheckTime(true);
            t->setText("25:00");
            edit = t;
        } else {
            auto* e = new Tx11Edit(form.get());
            e->setDataEntry(DeInteger);
            e->setText("12-");
            edit = e;
        }
        auto* button = new Tx11SpeedButton(form.get());
        button->setGeometry(200, 10, 60, 24);
        QSignalSpy spy(button, &QAbstractButton::clicked);
        ASSERT_TRUE(ShowActive(form.get()));
        edit->setFocus();
        QTest::mouseClick(button, Qt::LeftButton);
        // The message and the focus behave alike in both cases, so only the click count shows
        // whether the button acted.
        EXPECT_EQ(spy.count(), c.clicks);
        EXPECT_EQ(errors.texts, QStringList{QString::fromLatin1(c.message)});
        EXPECT_TRUE(edit->hasFocus());
    }
}

TEST(Tx11EditButton, ButtonClickFiresAndFocusesTheEdit)
{
    auto form = MakeForm();
    auto* edit = new Tx11EditButton(form.get());
    auto* other = new QLineEdit(form.get());
    other->move(0, 40);
    QSignalSpy spy(edit, &Tx11EditButton::_OnButtonClick);
    ASSERT_TRUE(ShowActive(form.get()));
    other->setFocus();
    QTest::mouseClick(edit->innerButton(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(edit->hasFocus());
    edit->setEnabled(false);
    // On a disabled edit the call must not emit the signal, so the count stays at 1.
    edit->ButtonClick();
    EXPECT_EQ(spy.count(), 1);
}

TEST(Tx11EditButton, ButtonSitsAtTheTrailingEdge)
{
    auto form = MakeForm();
    auto* edit = new Tx11EditButton(form.get());
    // The argument is a preset number, not a size in pixels.
    edit->setFixedSize(2);
    ASSERT_TRUE(ShowActive(form.get()));
    // QRect::right() is the last column inside the rectangle, hence width - 1.
    EXPECT_EQ(edit->innerButton()->geometry().right(), edit->width() - 1);
    // The margin keeps text clear of the button, so it has to change sides with it and return to 0
    // on the side left behind.
    EXPECT_GT(edit->textMargins().right(), 18);
    form->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(edit->innerButton()->geometry().left(), 0);
    EXPECT_GT(edit->textMargins().left(), 18);
    EXPECT_EQ(edit->textMargins().right(), 0);
}
