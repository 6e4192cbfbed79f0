/*
 * Checks the smaller controls: check boxes, radio buttons, page controls, labels, panels and icon
 * buttons. Three themes recur: a layout that mirrors when the form turns right-to-left, links from
 * one control to another that follow its state and end with it, and painting. Layout is read from
 * rectangles and flags, while frame and shadow are measured by rendering the label to an image and
 * looking for colours.
 */
#include "ControlsTestSupport.h"

#include "framework/controls/Controls.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::testing;

// The picture takes 16 pixels and the text starts at 20. Mirrored in a width of 120, the picture
// starts at 104 and the text ends at 99, since QRect::right() is the last column inside and not
// the one after it.
TEST(CheckBox, PictureSitsAtTheLeadingEdge)
{
    auto form = MakeForm();
    auto* box = new Tx11CheckBox(form.get());
    box->resize(120, 16);
    box->setStyle(cbsStyle_3);
    box->setChecked(true);
    EXPECT_EQ(CheckBoxPictureName(cbsStyle_3, true), QStringLiteral("CheckBox3_ON"));
    EXPECT_EQ(box->pictureRect().left(), 0);
    EXPECT_EQ(box->textRect().left(), 20);
    form->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(box->pictureRect().left(), 120 - 16);
    EXPECT_EQ(box->textRect().right(), 120 - 20 - 1);
}

TEST(CheckBox, LinkedControlFollowsTheState)
{
    auto form = MakeForm();
    auto* edit = new Tx11Edit(form.get());
    auto* box = new Tx11CheckBox(form.get());
    box->move(0, 40);
    box->setControl(edit); // unchecked: the edit goes disabled at once
    EXPECT_FALSE(edit->isEnabled());
    QSignalSpy clicks(box, &QAbstractButton::clicked);
    ASSERT_TRUE(ShowActive(form.get()));
    // The click lands at (5, 5), within the 16-pixel picture at the left edge.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(clicks.count(), 1);
    box->setChecked(false); // set in code: no click, link still follows
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(clicks.count(), 1);
}

TEST(CheckBox, SpaceTogglesAndEnterMovesOn)
{
    auto form = MakeForm();
    auto* box = new Tx11CheckBox(form.get());
    auto* next = new QLineEdit(form.get());
    next->move(0, 40);
    ASSERT_TRUE(ShowActive(form.get()));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(box->isChecked());
    // Enter must not toggle the box; it passes the focus to the line edit created next.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(next->hasFocus());
}

// Radio buttons with the same parent exclude each other, so checking the second unchecks the
// first. The panel has to follow that change too, though nobody touched the first button directly.
TEST(RadioButton, LinkedPanelFollowsTheGroup)
{
    auto form = MakeForm();
    auto* panel = new Tx11Panel(form.get());
    auto* first = new Tx11RadioButton(form.get());
    auto* second = new Tx11RadioButton(form.get());
    first->setControl(panel);
    EXPECT_FALSE(panel->isEnabled());
    first->setChecked(true);
    EXPECT_TRUE(panel->isEnabled());
    second->setChecked(true);
    EXPECT_FALSE(panel->isEnabled());
}

// A hidden tab keeps its place, so the count stays 3 and index 1 is still the second sheet. A
// sheet of another control is refused, and the active page stays as it was.
TEST(PageControl, HiddenTabsAndForeignPages)
{
    auto form = MakeForm();
    auto* pages = new Tx11PageControl(form.get());
    Tx11TabSheet* one = pages->addSheet(QString::fromUtf8("أ"), "One");
    Tx11TabSheet* two = pages->addSheet(QString::fromUtf8("ب"), "Two");
    Tx11TabSheet* three = pages->addSheet(QString::fromUtf8("ج"), "Three");
    two->setTabVisible(false);
    EXPECT_EQ(pages->PageCount(), 3);
    EXPECT_FALSE(pages->isTabVisible(1));
    pages->setActivePage(three);
    EXPECT_EQ(pages->ActivePage(), three);
    auto* otherPages = new Tx11PageControl(form.get());
    Tx11TabSheet* foreign = otherPages->addSheet("x", "x");
    pages->setActivePage(foreign);
    EXPECT_EQ(pages->ActivePage(), three);
    pages->setActivePage(one);
    EXPECT_EQ(pages->ActivePageIndex(), 0);
}

TEST(PageControl, DeletedSheetLeavesItsControl)
{
    auto form = MakeForm();
    auto* pages = new Tx11PageControl(form.get());
    pages->addSheet(QString::fromUtf8("أ"), "One");
    Tx11TabSheet* two = pages->addSheet(QString::fromUtf8("ب"), "Two");
    Tx11TabSheet* three = pages->addSheet(QString::fromUtf8("ج"), "Three");
    delete two;
    // The count kept by the control and the one of the tab widget must both drop to 2, and the
    // third sheet moves from index 2 to 1.
    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->Pages(1), three);
    EXPECT_EQ(three->PageIndex(), 1);
    EXPECT_EQ(pages->count(), 2);
    form.reset(); // the control must not touch the deleted sheet
}

// The right edge is 100 + 50 - 1 = 149. A right-aligned label that sizes itself has to grow to the
// left, so its x changes along with its width.
TEST(Label, AlignmentMirrorsAndAutoSizeKeepsTheRightEdge)
{
    auto form = MakeForm();
    auto* label = new Tx11Label(form.get());
    label->setAlignment(Qt::AlignRight);
    label->setGeometry(100, 10, 50, 21);
    label->setAutoSize(true);
    label->setText(QStringLiteral("A much longer caption than before"));
    EXPECT_EQ(label->geometry().right(), 149);
    EXPECT_GT(label->width(), 50);
    EXPECT_TRUE(label->drawFlags() & Qt::AlignRight);
    form->setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(label->drawFlags() & Qt::AlignLeft); // right-justified reads from the left in Arabic
}

namespace {

// The leftmost column holding a pixel near `color` in a rendered widget, -1 for none.
int LeftmostColumnOf(QWidget* w, const QColor& color)
{
    // A new QImage holds undefined pixels, so it is filled with white before the widget paints
    // over it.
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    w->render(&image);
    // Columns are the outer loop, so the first hit is the leftmost one. The margin of 60 per
    // channel accepts slightly blended edge pixels; for blue ink, white is still out, as its red
    // is 255 away.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - color.red()) < 60 && std::abs(c.green() - color.green()) < 60
                    && std::abs(c.blue() - color.blue()) < 60)
                    return x;
            }
    return -1;
}

} // namespace

TEST(Label, FramedTextStartsInsideTheFrame)
{
    // The same left-justified text, painted with and without a frame.
    auto form = MakeForm();
    const QColor ink(0, 0, 255);
    int textLeft[2] = {-1, -1};
    for (bool framed : {false, true}) {
        auto* label = new Tx11Label(form.get());
        label->resize(80, 21);
        label->setText("H");
        label->setAlignment(Qt::AlignLeft);
        label->setTextColor(ink);
        label->setColor(Qt::white);
        label->setRectangle(framed);
        label->setRectColor(QColor(0, 255, 0));
        // The bool serves as the index: 0 without a frame, 1 with it.
        textLeft[framed] = LeftmostColumnOf(label, ink);
        if (framed) {
            EXPECT_EQ(LeftmostColumnOf(label, QColor(0, 255, 0)), 0); // the frame itself
        }
    }
    // Without this check a missing plain text could pass unseen: -1 there and 1 in the framed
    // label also differ by 2.
    ASSERT_GE(textLeft[0], 0);
    EXPECT_EQ(textLeft[1] - textLeft[0], 2);
}

// Alt+N moves the focus to the linked edit when the label is enabled and shows its accelerator;
// either one off leaves the focus on the first edit. That is why the focus is put there before the
// key is sent.
TEST(Label, AcceleratorFocusesItsFocusControl)
{
    const struct {
        bool labelEnabled;
        bool showAccel;
        bool focused;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        auto form = MakeForm();
        auto* first = new QLineEdit(form.get());
        auto* label = new Tx11Label(form.get());
        label->setText("&Name");
        auto* edit = new Tx11Edit(form.get());
        edit->move(0, 60);
        // The pointer is stored as QWidget*, not as the edit's own type, because a QVariant is
        // read back by the type it holds.
        label->setProperty("FocusControl", QVariant::fromValue<QWidget*>(edit));
        label->setEnabled(c.labelEnabled);
        label->setShowAccelChar(c.showAccel);
        ASSERT_TRUE(ShowActive(form.get()));
        first->setFocus();
        QTest::keyClick(form.get(), Qt::Key_N, Qt::AltModifier);
        EXPECT_EQ(edit->hasFocus(), c.focused) << c.labelEnabled << c.showAccel;
    }
    // A destroyed focus control clears the link.
    auto form = MakeForm();
    auto* label = new Tx11Label(form.get());
    auto* edit = new Tx11Edit(form.get());
    label->setProperty("FocusControl", QVariant::fromValue<QWidget*>(edit));
    delete edit;
    EXPECT_EQ(label->property("FocusControl").value<QWidget*>(), nullptr);
}

// The property takes a Qt alignment, and the panel hands it to its caption label as the matching
// TxLayout value.
TEST(Panel, VerticalAlignmentPlacesTheCaption)
{
    const struct {
        Qt::Alignment alignment;
        TxLayout layout;
    } cases[] = {{Qt::AlignTop, tlTop}, {Qt::AlignBottom, tlBottom}, {Qt::AlignVCenter, tlCenter}};
    for (const auto& c : cases) {
        auto form = MakeForm();
        auto* panel = new Tx11Panel(form.get());
        panel->resize(185, 80);
        panel->setProperty("VerticalAlignment", QVariant::fromValue(c.alignment));
        EXPECT_EQ(panel->captionLabel()->textLayout(), c.layout);
    }
}

TEST(Label, ShadowIsDrawnOffsetByItsPosition)
{
    // Render a shadowed label and find the shade colour right and down of the text.
    auto form = MakeForm();
    auto* label = new Tx11Label(form.get());
    label->resize(60, 30);
    label->setText("I");
    label->setAlignment(Qt::AlignLeft);
    label->setTextStyle(TxShadow);
    label->setTextShadowPos(3);
    label->setTextShade(QColor(255, 0, 0));
    label->setTextColor(QColor(0, 0, 255));
    QImage image(label->size(), QImage::Format_ARGB32);
    label->render(&image);
    // 1000 lies beyond the 60-pixel width and so means "colour not found"; the two ASSERT_LT lines
    // below rule that out before the difference is taken.
    int blueMinX = 1000, redMinX = 1000;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels must be close to pure blue or red. White has all three channels high and fits
            // neither test.
            if (c.blue() > 200 && c.red() < 60 && c.green() < 60)
                blueMinX = std::min(blueMinX, x);
            if (c.red() > 200 && c.blue() < 60 && c.green() < 60)
                redMinX = std::min(redMinX, x);
        }
    ASSERT_LT(blueMinX, 1000);
    ASSERT_LT(redMinX, 1000);
    // Comparing two left edges takes the unknown start of the letter out of the sum: text at
    // column 5 would put the shadow at 8. The downward shift is not measured.
    EXPECT_EQ(redMinX - blueMinX, 3);
}

// Qt would grey out the enabled icon by itself for a disabled button; this button shows no icon
// instead. One set while it is already disabled appears at once.
TEST(IconButton, NoDisabledIconShowsNothing)
{
    auto form = MakeForm();
    auto* button = new Tx11IconButton(form.get());
    QPixmap pm(16, 16);
    pm.fill(Qt::green);
    button->setIconEnabled(QIcon(pm));
    EXPECT_FALSE(button->icon().isNull());
    button->setEnabled(false);
    EXPECT_TRUE(button->icon().isNull());
    button->setIconDisabled(QIcon(pm));
    EXPECT_FALSE(button->icon().isNull());
}
