/*
 * Checks a navigator bar bound to a dataset: which buttons are enabled in each state, what the
 * paging keys do and what the buttons do. The form helper loads a few records and binds the bar,
 * and the tests change the dataset afterwards, so the bar has to follow changes made behind its
 * back. Keys are sent to a separate line edit, which shows that the bar acts on them without
 * holding the focus.
 */
#include "../../controls/ControlsTestSupport.h"

#include "framework/older/db/Tx60dbNavigator.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::dataset;
using namespace prismara::testing;

namespace {

struct NavigatorForm {
    std::unique_ptr<QWidget> form = MakeForm();
    Tx60dbNavigator* nav = new Tx60dbNavigator(form.get());
    QLineEdit* edit = new QLineEdit(form.get());
    ClientDataSet ds;
    explicit NavigatorForm(int rows = 3)
    {
        edit->move(0, 60);
        ds.setFields({{"Name", FieldType::WideString, 20}});
        ds.createDataSet();
        for (int i = 0; i < rows; ++i) {
            ds.append();
            ds.setValue("Name", QStringLiteral("R%1").arg(i));
            ds.post();
        }
        // Appending leaves the cursor on the last record, so a filled dataset goes back to the
        // start. With 0 rows there is nothing to move to.
        if (rows > 0)
            ds.first();
        nav->setDataSet(&ds);
    }
    QString enabledButtons() const
    {
        // The names are looked up by button number, so their order must match TNavigateBtn and
        // their count must cover kNavigateButtons.
        static const char* names[] = {"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel"};
        QStringList on;
        for (int i = 0; i < kNavigateButtons; ++i)
            if (nav->button(TNavigateBtn(i))->isEnabled())
                on << names[i];
        return on.join(' ');
    }
};

} // namespace

TEST(Tx60dbNavigator, EnabledButtonsFollowStateAndPosition)
{
    // The editing case stands on record 1, so First and Prior are off there as well, and Edit
    // gives way to Post and Cancel. An empty dataset leaves Insert alone, a closed one leaves
    // nothing.
    const struct {
        const char* name;
        int rows;
        std::function<void(ClientDataSet&)> setUp;
        const char* enabled;
    } cases[] = {
        {"first record", 3, [](ClientDataSet&) {}, "Next Last Insert Delete Edit"},
        {"middle record", 3, [](ClientDataSet& d) { d.next(); }, "First Prior Next Last Insert Delete Edit"},
        {"last record", 3, [](ClientDataSet& d) { d.last(); }, "First Prior Insert Delete Edit"},
        {"editing", 3, [](ClientDataSet& d) { d.edit(); }, "Next Last Insert Delete Post Cancel"},
        {"empty", 0, [](ClientDataSet&) {}, "Insert"},
        {"closed", 3, [](ClientDataSet& d) { d.close(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavigatorForm f(c.rows);
        c.setUp(f.ds);
        EXPECT_EQ(f.enabledButtons(), QString::fromLatin1(c.enabled));
    }
    NavigatorForm f;
    // Switching off the bar itself must show on its buttons, even though the dataset would allow
    // most of them.
    f.nav->setEnabled(false);
    EXPECT_EQ(f.enabledButtons(), QString());
}

TEST(Tx60dbNavigator, KeysMoveTheDataSetAndStillReachTheFocusedControl)
{
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int startRecNo;
        int recNoAfter;
    } cases[] = {
        {"PgDn next", Qt::Key_PageDown, Qt::NoModifier, 1, 2},
        {"PgUp prior", Qt::Key_PageUp, Qt::NoModifier, 3, 2},
        {"Ctrl+PgDn last", Qt::Key_PageDown, Qt::ControlModifier, 1, 3},
        {"Ctrl+PgUp first", Qt::Key_PageUp, Qt::ControlModifier, 3, 1},
        {"other key", Qt::Key_F5, Qt::NoModifier, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavigatorForm f;
        ASSERT_TRUE(ShowActive(f.form.get()));
        f.edit->setFocus();
        f.ds.setRecNo(c.startRecNo);
        int seen = 0;
        // Counts presses of the key under test as they arrive at the line edit. It returns false
        // so that the event goes on, and a count of 1 proves that the bar did not swallow the key.
        struct Counter : QObject {
            int* seen;
            int key;
            Counter(int* s, int k) : seen(s), key(k) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == key)
                    ++*seen;
                return false;
            }
        } counter(&seen, c.key);
        f.edit->installEventFilter(&counter);
        QTest::keyClick(f.edit, c.key, c.mods);
        EXPECT_EQ(f.ds.recNo(), c.recNoAfter);
        EXPECT_EQ(seen, 1) << "the focused control still gets the key";
    }
}

TEST(Tx60dbNavigator, ButtonsActOnTheDataSet)
{
    NavigatorForm f;
    // Without this the delete below would first ask for confirmation.
    f.nav->ConfirmDelete = false;
    f.nav->button(nbLast)->click();
    EXPECT_EQ(f.ds.recNo(), 3);
    f.nav->button(nbEdit)->click();
    EXPECT_EQ(f.ds.state(), DataSetState::Edit);
    f.ds.setValue("Name", "Changed");
    // A disabled button ignores click(), so this also depends on the edit having enabled Post.
    f.nav->button(nbPost)->click();
    EXPECT_EQ(f.ds.value("Name").toString(), QStringLiteral("Changed"));
    // The cursor is still on record 3, and deleting it leaves 2 of the 3 records.
    f.nav->button(nbDelete)->click();
    EXPECT_EQ(f.ds.recordCount(), 2);
}
