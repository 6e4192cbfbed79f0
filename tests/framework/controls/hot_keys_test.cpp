/*
 * Checks how a key press in a window becomes a button click. A button given a hot key joins the
 * chain of the window it sits in, and a key press goes along that chain until an enabled button
 * with that key takes it. The cases follow this path through the text form of a key, the order of
 * the buttons, disabled and deleted buttons, a move to another window, and a modal result that
 * closes a dialog. A window is shown and made active before keys are sent, so ShowActive comes
 * ahead of the first keyClick.
 */
#include "ControlsTestSupport.h"

#include "framework/controls/Controls.h"

#include <QDialog>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::testing;

// A short cut number is a key code plus modifier bits: 32847 is 0x8000 + 79, with 79 for 'O' and
// 0x8000 for Alt. 0x4000 adds Ctrl and 0x2000 adds Shift, and Shift is written before Ctrl. Zero
// gives an empty text.
TEST(HotKeys, ShortCutTexts)
{
    const struct {
        int shortCut;
        const char* text;
    } cases[] = {{13, "Enter"}, {27, "Esc"}, {113, "F2"}, {118, "F7"}, {32847, "Alt+O"},
                 {0x4000 | 'S', "Ctrl+S"}, {0x2000 | 0x4000 | 46, "Shift+Ctrl+Del"}, {0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ShortCutToText(c.shortCut), QString::fromLatin1(c.text)) << c.shortCut;
}

TEST(HotKeys, BlankHintBecomesTheShortCutText)
{
    auto form = MakeForm();
    auto* plain = new Tx11BitBtn(form.get());
    plain->setHotKey(27);
    EXPECT_EQ(plain->toolTip(), QStringLiteral("Esc"));
    auto* hinted = new Tx11BitBtn(form.get());
    // The hint goes in before the hot key, because the point is that setHotKey leaves a hint that
    // is already there alone.
    hinted->setHint_e(QStringLiteral("Close the window"));
    hinted->setHotKey(27);
    EXPECT_EQ(hinted->toolTip(), QStringLiteral("Close the window"));
}

struct ChainCase {
    const char* name;
    bool firstEnabled;
    bool secondEnabled;
    int firstClicks;
    int secondClicks;
    bool editGetsKey;
};

// Both buttons share F2, and the one whose hot key was set last is asked first. A disabled button
// does not swallow the key: with the second off, the first clicks once.
TEST(HotKeys, LastLoadedAnswersFirstAndDisabledPassesOn)
{
    const ChainCase cases[] = {
        {"both enabled: only the last acts", true, true, 0, 1, false},
        {"last disabled: the earlier acts", true, false, 1, 0, false},
        {"both disabled: the key reaches the edit", false, false, 0, 0, true},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = MakeForm();
        auto* edit = new Tx11Edit(form.get());
        auto* first = new Tx11SpeedButton(form.get());
        auto* second = new Tx11SpeedButton(form.get());
        first->setHotKey(113);
        second->setHotKey(113);
        first->setEnabled(c.firstEnabled);
        second->setEnabled(c.secondEnabled);
        QSignalSpy firstSpy(first, &QAbstractButton::clicked);
        QSignalSpy secondSpy(second, &QAbstractButton::clicked);
        ASSERT_TRUE(ShowActive(form.get()));
        edit->setFocus();
        // A key the chain leaves alone reaches the focused edit as usual.
        bool editSawF2 = false;
        QObject::connect(edit, &QLineEdit::textChanged, edit, [] {});
        class Probe : public QObject {
        public:
            bool* seen;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2)
                    *seen = true;
                // Returning false lets the event go on to the edit, so the probe watches the key
                // without changing its route.
                return false;
            }
        } probe;
        probe.seen = &editSawF2;
        edit->installEventFilter(&probe);
        QTest::keyClick(edit, Qt::Key_F2);
        EXPECT_EQ(firstSpy.count(), c.firstClicks);
        EXPECT_EQ(secondSpy.count(), c.secondClicks);
        EXPECT_EQ(editSawF2, c.editGetsKey);
        edit->removeEventFilter(&probe);
    }
}

TEST(HotKeys, AltCombinationAndOtherWindowsKeys)
{
    auto form = MakeForm();
    auto* ok = new Tx11BitBtn(form.get());
    ok->setHotKey(32847); // Alt+O
    QSignalSpy spy(ok, &QAbstractButton::clicked);
    auto other = MakeForm();
    auto* otherEdit = new Tx11Edit(other.get());
    ASSERT_TRUE(ShowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_O); // no Alt: nothing
    // The spy adds up over the whole test: 0 here, 1 after Alt+O, and still 1 after the key sent
    // to the other window.
    EXPECT_EQ(spy.count(), 0);
    QTest::keyClick(form.get(), Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(spy.count(), 1);
    // A key of another window never reaches this form's chain.
    QTest::keyClick(otherEdit, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(spy.count(), 1);
}

TEST(HotKeys, DestroyedButtonUnhooks)
{
    auto form = MakeForm();
    auto* first = new Tx11IconButton(form.get());
    auto* second = new Tx11IconButton(form.get());
    first->setHotKey(27);
    second->setHotKey(27);
    QSignalSpy spy(first, &QAbstractButton::clicked);
    ASSERT_TRUE(ShowActive(form.get()));
    Tx11KeyRouter* router = Tx11KeyRouter::forWindow(form.get());
    EXPECT_EQ(router->chainLength(), 2);
    // The deleted button is the one that would have answered Escape first, so an entry left behind
    // would be met before the remaining button.
    delete second;
    EXPECT_EQ(router->chainLength(), 1);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(spy.count(), 1);
}

// With a modal result set, the key ends the dialog with that result and no clicked signal is sent;
// with mrNone it is a plain click. QDialog's own codes are 0 and 1, so -1 cannot be mistaken for
// one.
TEST(HotKeys, ModalResultClosesTheDialogWithoutClicking)
{
    const struct {
        int modalResult;
        int clicks;
        int dialogResult; // -1: still open
    } cases[] = {{mrCancel, 0, QDialog::Rejected}, {mrOk, 0, QDialog::Accepted}, {mrNone, 1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modalResult);
        QDialog dialog;
        auto* cancel = new Tx11BitBtn(&dialog);
        cancel->setHotKey(27);
        cancel->setModalResult(c.modalResult);
        QSignalSpy clicks(cancel, &QAbstractButton::clicked);
        QSignalSpy finished(&dialog, &QDialog::finished);
        ASSERT_TRUE(ShowActive(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(clicks.count(), c.clicks);
        if (c.dialogResult < 0) {
            EXPECT_TRUE(dialog.isVisible());
        } else {
            // This check is fatal because at(0) on an empty spy would read out of range.
            ASSERT_EQ(finished.count(), 1);
            EXPECT_EQ(finished.at(0).at(0).toInt(), c.dialogResult);
        }
    }
}

TEST(HotKeys, ButtonMovedToAnotherWindowFollowsIt)
{
    auto form = MakeForm();
    auto* button = new Tx11BitBtn(form.get());
    button->setHotKey(115);
    ASSERT_TRUE(ShowActive(form.get()));
    auto other = MakeForm();
    // setParent hides the widget, so show() has to follow. The other form now owns the button and
    // deletes it.
    button->setParent(other.get());
    button->show();
    QSignalSpy spy(button, &QAbstractButton::clicked);
    ASSERT_TRUE(ShowActive(other.get()));
    QTest::keyClick(other.get(), Qt::Key_F4);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(Tx11KeyRouter::forWindow(form.get())->chainLength(), 0);
}
