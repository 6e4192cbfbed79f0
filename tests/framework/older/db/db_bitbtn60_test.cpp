/*
 * Checks how a data button's action decides when the button is enabled, and that a click carries
 * the action out on the dataset. Each test builds a form, a small open memory source and a button
 * bound to it, then puts the source in a state, refreshes the action and reads the button.
 */
#include "../../controls/ControlsTestSupport.h"

#include "framework/controls/db/Tx11MemoryDataSource.h"
#include "framework/older/db/Tx60DBBitBtn.h"

#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::testing;

namespace {

std::unique_ptr<Tx11MemoryDataSource> Names(int rows)
{
    auto ds = std::make_unique<Tx11MemoryDataSource>();
    ds->addField("Name", TxFieldKind::Text);
    for (int i = 0; i < rows; ++i)
        ds->addRow({QStringLiteral("N%1").arg(i)});
    ds->open();
    return ds;
}

} // namespace

TEST(Tx60DBBitBtn, ActionSetsTheOlderEnabledRule)
{
    // The Browsing rule looks at the state alone, so at_Next stays enabled with 0 rows, while
    // BrowsingNotEmpty also needs a record.
    const struct {
        int action;
        int rows;
        bool editing;
        int rule;
        bool enabled;
    } cases[] = {
        {at_Save, 2, false, Editing, false},
        {at_Save, 2, true, Editing, true},
        {at_Cancel, 2, true, Editing, true},
        {at_Add, 2, false, Browsing, true},
        {at_Add, 2, true, Browsing, false},
        {at_Next, 0, false, Browsing, true},
        {at_Delete, 2, false, BrowsingNotEmpty, true},
        {at_Delete, 0, false, BrowsingNotEmpty, false},  // stays off on an empty dataset
    };
    for (const auto& c : cases) {
        auto form = MakeForm();
        auto ds = Names(c.rows);
        auto* button = new Tx60DBBitBtn(form.get());
        button->setDataSource(ds.get());
        button->setDataAction(c.action);
        if (c.editing)
            ds->edit();
        // Refreshes the button by hand so that the checks see the state set just above.
        button->dataAction()->updateEnabled();
        EXPECT_EQ(button->EnabledWhen(), c.rule) << "action " << c.action;
        EXPECT_EQ(button->isEnabled(), c.enabled) << "action " << c.action << " rows " << c.rows;
    }
}

TEST(Tx60DBBitBtn, UserClickKeepsAStoredRuleAndSaveWritesTheRecord)
{
    auto form = MakeForm();
    auto ds = Names(1);
    auto* button = new Tx60DBBitBtn(form.get());
    EXPECT_EQ(button->EnabledWhen(), Editing);  // the older default
    button->setDataSource(ds.get());
    button->setEnabledWhen(BrowsingNotEmpty);
    button->setDataAction(at_UserOnClick);
    EXPECT_EQ(button->EnabledWhen(), BrowsingNotEmpty);

    // Choosing at_Save replaces the stored rule with Editing. Under BrowsingNotEmpty the button
    // would be off during the edit, and click() does nothing on a disabled button.
    button->setDataAction(at_Save);
    ds->edit();
    ds->setValue("Name", QStringLiteral("Changed"));
    button->dataAction()->updateEnabled();
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(ds->state(), TxDataState::Browse);
    EXPECT_EQ(ds->valueAt(0, "Name").toString(), QStringLiteral("Changed"));
}
