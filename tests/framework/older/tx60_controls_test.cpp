/*
 * Drives the older check box, label, panel and button widgets with real key, click and mouse
 * events and with changes of layout direction. Captions come in two languages: the widget's
 * direction selects one, and a blank one leaves the shown text as it was. Linked widgets are
 * followed too, such as the control a check box enables or the one a button hands the focus to.
 * Focus tests show and activate their form first, because hasFocus() is true only in the active
 * window.
 */
#include "framework/older/Tx60Buttons.h"
#include "framework/older/Tx60CheckBox.h"
#include "framework/older/Tx60DataStore.h"
#include "framework/older/Tx60Label.h"
#include "framework/older/Tx60Panel.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace prismara {
namespace {

// The linked control follows the box from the moment it is set, whichever way the state changes.
// The steps depend on their order, since each one flips the state left by the step before.
TEST(Tx60CheckBox, LinkedControlIsEnabledExactlyWhileChecked)
{
    QWidget form;
    auto* box = new Tx60CheckBox(&form);
    auto* edit = new QLineEdit(&form);
    box->setControl(edit);
    EXPECT_FALSE(edit->isEnabled()); // taken at once from the unchecked box

    const struct { const char* how; std::function<void()> act; bool enabled; } steps[] = {
        {"by code", [&] { box->setChecked(true); }, true},
        {"by click", [&] { box->click(); }, false},
        {"by space", [&] { QTest::keyClick(box, Qt::Key_Space); }, true},
        {"by code again", [&] { box->setChecked(false); }, false},
    };
    form.show();
    box->setFocus();
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(edit->isEnabled(), s.enabled) << s.how;
        EXPECT_EQ(box->isChecked(), s.enabled) << s.how;
    }
}

TEST(Tx60CheckBox, EnterMovesOnAndTheStoreKeepsItsCheckedState)
{
    QWidget form;
    form.setObjectName("FormOptions");
    auto* layout = new QVBoxLayout(&form);
    auto* box = new Tx60CheckBox(&form);
    box->setObjectName("ChkBeep");
    // Created after the box, so it comes next in Qt's default tab order and receives the focus
    // when Return is pressed.
    auto* next = new QLineEdit(&form);
    layout->addWidget(box);
    layout->addWidget(next);
    Tx60DataStore store(&form);
    box->setDataStore(&store);
    // Handing over the store is enough to register the box, with its checked state as the property
    // to keep.
    EXPECT_EQ(store.IndexOf("ChkBeep"), 0);
    EXPECT_EQ(store.EntryAt(0).propertyName, "checked");

    form.show();
    QApplication::setActiveWindow(&form);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_FALSE(box->isChecked());
}

TEST(Tx60CheckBox, SwapsOnlyToANonBlankCaption)
{
    QWidget form;
    auto* box = new Tx60CheckBox(&form);
    box->setText("Designed");
    box->setCaption_e("Beep");
    EXPECT_EQ(box->text(), "Beep");
    // Font_e has its own bold default, yet showing the English caption leaves the widget's font as
    // it was.
    EXPECT_TRUE(box->Font_e().bold());
    EXPECT_FALSE(box->font().bold());
    // Qt passes the form's direction on to its children, and the box picks its caption again on
    // that change.
    form.setLayoutDirection(Qt::RightToLeft); // no Arabic caption: unchanged
    EXPECT_EQ(box->text(), "Beep");
    // The direction is already right-to-left, so the new caption has to show at once.
    box->setCaption_a(QStringLiteral("صوت"));
    EXPECT_EQ(box->text(), QStringLiteral("صوت"));
    form.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(box->text(), "Beep");
}

// Pins the state of a label fresh from its constructor, so a changed default shows up here. About
// is read by name through the property system and therefore has to stay a declared property.
TEST(Tx60Label, OlderDefaults)
{
    Tx60Label label;
    EXPECT_EQ(label.size(), QSize(65, 15));
    EXPECT_FALSE(label.autoSize());
    EXPECT_EQ(label.textLayout(), tlTop);
    EXPECT_EQ(label.alignment(), Qt::AlignLeft);
    EXPECT_EQ(label.textStyle(), TxNormal);
    EXPECT_TRUE(label.Font_e().bold());
    EXPECT_EQ(label.property("About").toString(), "v7.XE.2013-10-21");
}

TEST(Tx60Panel, BlankArabicCaptionKeepsTheDesignedOneAndBordersInset)
{
    QWidget form;
    auto* panel = new Tx60Panel(&form);
    panel->setCaption("Connection");
    panel->setCaption_e("Link");
    EXPECT_EQ(panel->caption(), "Link");
    form.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(panel->caption(), "Link");
    EXPECT_EQ(panel->textStyle(), Tx3D);

    QPixmap tile(8, 8);
    tile.fill(Qt::red);
    panel->setPicture(tile);
    panel->setBorderWidth(4);
    panel->setBevelInner(bvLowered);
    // The inset of 6 is the border width of 4 plus 2 for the bevels.
    EXPECT_EQ(panel->contentsRect(), panel->rect().adjusted(6, 6, -6, -6));
    EXPECT_TRUE(panel->contentsRect().contains(panel->captionRect()));

    panel->resize(60, 30);
    const QImage shot = panel->grab().toImage();
    // Pixel (3, 3) lies within the 6-pixel inset, so a picture painted only inside contentsRect()
    // would fail here.
    EXPECT_EQ(QColor(shot.pixel(3, 3)), QColor(Qt::red)); // the picture shows under the border
}

} // namespace
} // namespace prismara

namespace prismara {
namespace {

TEST(Tx60Buttons, ClickHandsTheFocusOnAndHotKeyClicksTheColourButton)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    auto* target = new QLineEdit(&form);
    auto* bit = new Tx60BitBtn(&form);
    auto* colour = new Tx60ColorButton(&form);
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(target), static_cast<QWidget*>(bit),
                       static_cast<QWidget*>(colour)})
        layout->addWidget(w);
    bit->setFocusControl(target);
    colour->setFocusControl(target);
    // The number is a Windows virtual key code, not Qt::Key_F2, so the button has to translate it
    // before comparing key events and for its tool tip.
    colour->setHotKey(113); // F2
    int clicks = 0;
    QObject::connect(colour, &QPushButton::clicked, [&] { ++clicks; });
    form.show();
    QApplication::setActiveWindow(&form);

    edit->setFocus();
    bit->click();
    EXPECT_TRUE(target->hasFocus());

    edit->setFocus();
    // The key goes to the edit, not to the button, so the button has to watch keys pressed
    // elsewhere in its form.
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(target->hasFocus());
    EXPECT_EQ(colour->toolTip(), "F2");

    // A disabled button must ignore its hot key, so the count stays at 1.
    colour->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(clicks, 1);
}

TEST(Tx60Buttons, ColourButtonTakesItsHoverColourWhileTheMouseIsOver)
{
    Tx60ColorButton colour;
    colour.setBackColor(Qt::blue);
    colour.setHoverColor(Qt::yellow);
    colour.resize(80, 30);
    colour.show();
    // Enter and leave are sent by hand, which keeps the test independent of where the real pointer
    // is. While the mouse is over, BackColor() itself reports the hover colour; on leaving, the
    // set colour returns.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&colour, &enter);
    EXPECT_EQ(colour.BackColor(), QColor(Qt::yellow));
    EXPECT_EQ(QColor(colour.grab().toImage().pixel(40, 8)), QColor(Qt::yellow));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&colour, &leave);
    EXPECT_EQ(colour.BackColor(), QColor(Qt::blue));
}

} // namespace
} // namespace prismara
