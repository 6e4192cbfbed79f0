/*
 * Checks that a numbered preset holds an edit or drop list to its width and to a height of 21,
 * after a direct resize and, for an edit, inside a stretching layout.
 */
#include "ControlsTestSupport.h"

#include "framework/controls/Controls.h"
#include "framework/controls/FixedSize.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::testing;

namespace {

struct SizeCase {
    int preset;
    int width; // expected width after a resize to 777 x 60; 777 when free
};

template <class T>
void CheckPresets()
{
    // Preset 3 gives 101 + 104 * 2 = 309. 0 and 7 lie outside 1 to 6 and leave the width at 777,
    // but the height still returns to 21.
    const SizeCase cases[] = {{1, 101}, {2, 205}, {3, 309}, {6, 621}, {0, 777}, {7, 777}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.preset);
        auto form = MakeForm();
        auto* w = new T(form.get());
        w->setFixedSize(c.preset);
        w->resize(777, 60);
        EXPECT_EQ(w->width(), c.width);
        EXPECT_EQ(w->height(), 21);
    }
}

} // namespace

TEST(FixedSize, PresetsSnapBackAfterResize)
{
    CheckPresets<Tx11Edit>();
    CheckPresets<Tx11EditButton>();
    CheckPresets<Tx11TimeEdit>();
    CheckPresets<Tx11FixedDropList>();
}

TEST(FixedSize, LayoutsCannotStretchAPresetEdit)
{
    auto form = MakeForm();
    auto* layout = new QVBoxLayout(form.get());
    // Created without a parent; adding it to the layout makes the form its owner.
    auto* edit = new Tx11Edit;
    edit->setFixedSize(3);
    layout->addWidget(edit);
    form->resize(900, 500);
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(edit->width(), 309);
    EXPECT_EQ(edit->height(), 21);
}

TEST(FixedSize, WidthFormula)
{
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(FixedSizeWidth(n), 101 + 104 * (n - 1));
    // 0 stands for no fixed width.
    EXPECT_EQ(FixedSizeWidth(0), 0);
    EXPECT_EQ(FixedSizeWidth(-1), 0);
}
