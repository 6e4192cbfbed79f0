/*
 * Checks that controls holding an English and an Arabic version of their caption, font or hint
 * show the one that matches the layout direction of their form. The shared tests loop over a table
 * of control kinds; each entry supplies a factory, access to the control's bilingual pair and a
 * reader for the visible text, so one test body serves the whole table. A test creates the control
 * as a child of a form, sets both versions and flips the form's direction, expecting the display
 * to change with no further call on the control. The last test covers font and colour mapping and
 * needs no form.
 */
#include "ControlsTestSupport.h"

#include "framework/controls/Controls.h"

#include <gtest/gtest.h>
#include <functional>

using namespace prismara;
using namespace prismara::testing;

namespace {

const QString kArabic = QString::fromUtf8("حفظ");
const QString kEnglish = QStringLiteral("Save");

// One kind of bilingual control: how to make it on a form and read what it shows.
struct Kind {
    // Labels failures in the trace. The blank-version test also compares it to skip the radio
    // button, so renaming "radio" would bring that kind into its loop.
    const char* name;
    std::function<QWidget*(QWidget* form)> make;
    std::function<Tx11Bilingual&(QWidget*)> pair;
    std::function<QString(QWidget*)> shown;
    // The widget whose font shows the pair's font (the panel's caption label).
    std::function<QWidget*(QWidget*)> fontHolder = [](QWidget* w) { return w; };
};

// The casts back to T are unchecked, so a Kind's functions must be given only a widget that its
// own make returned. fontHolder is left out of the braces and so keeps its default, the widget
// itself.
template <class T>
Kind KindOf(const char* name, std::function<QString(T*)> shown)
{
    return Kind{name, [](QWidget* form) -> QWidget* { return new T(form); },
                [](QWidget* w) -> Tx11Bilingual& { return static_cast<T*>(w)->bilingual(); },
                [shown](QWidget* w) { return shown(static_cast<T*>(w)); }};
}

std::vector<Kind> AllKinds()
{
    return {
        KindOf<Tx11Label>("label", [](Tx11Label* w) { return w->text(); }),
        [] {
            // The panel shows its caption through a child label, so both text and font are read
            // from that label. The lambda called on the spot allows fontHolder to be replaced
            // inside the initializer list.
            Kind k = KindOf<Tx11Panel>("panel", [](Tx11Panel* w) { return w->captionLabel()->text(); });
            k.fontHolder = [](QWidget* w) -> QWidget* { return static_cast<Tx11Panel*>(w)->captionLabel(); };
            return k;
        }(),
        KindOf<Tx11BitBtn>("bitbtn", [](Tx11BitBtn* w) { return w->text(); }),
        KindOf<Tx11SpeedButton>("speedbutton", [](Tx11SpeedButton* w) { return w->text(); }),
        KindOf<Tx11IconButton>("iconbutton", [](Tx11IconButton* w) { return w->text(); }),
        KindOf<Tx11RadioButton>("radio", [](Tx11RadioButton* w) { return w->text(); }),
        KindOf<Tx11GroupBox>("groupbox", [](Tx11GroupBox* w) { return w->title(); }),
        KindOf<Tx11TabSheet>("tabsheet", [](Tx11TabSheet* w) { return w->Caption(); }),
    };
}

// The tests recognise the Arabic font by its 14 points, so no other font they set may use that
// size.
QFont BigBold()
{
    QFont f = MappedFont("Tahoma", 14, true);
    return f;
}

} // namespace

TEST(Bilingual, CaptionsAndFontsFollowTheFormDirection)
{
    for (const Kind& kind : AllKinds()) {
        SCOPED_TRACE(kind.name);
        auto form = MakeForm();
        QWidget* w = kind.make(form.get());
        Tx11Bilingual& pair = kind.pair(w);
        pair.setCaption_e(kEnglish);
        pair.setCaption_a(kArabic); // stored only while left to right
        EXPECT_EQ(kind.shown(w), kEnglish);
        QFont arabicFont = BigBold();
        pair.setFont_a(arabicFont);
        // Holds only while the control's own default font is not 14 points.
        EXPECT_NE(kind.fontHolder(w)->font().pointSizeF(), 14.0);

        // Only the form is flipped; Qt passes the direction on to children that have none of their
        // own.
        form->setLayoutDirection(Qt::RightToLeft);
        EXPECT_EQ(kind.shown(w), kArabic);
        EXPECT_EQ(kind.fontHolder(w)->font().pointSizeF(), 14.0);

        // Flipping back shows that the Arabic version did not overwrite the stored English one.
        form->setLayoutDirection(Qt::LeftToRight);
        EXPECT_EQ(kind.shown(w), kEnglish);
        EXPECT_NE(kind.fontHolder(w)->font().pointSizeF(), 14.0);
    }
}

TEST(Bilingual, BlankVersionKeepsTheOldCaptionAndFont)
{
    for (const Kind& kind : AllKinds()) {
        if (QString(kind.name) == "radio")
            continue; // shows its direction's version even when blank (below)
        SCOPED_TRACE(kind.name);
        auto form = MakeForm();
        QWidget* w = kind.make(form.get());
        Tx11Bilingual& pair = kind.pair(w);
        QFont english = MappedFont("Tahoma", 11);
        pair.setFont_e(english);
        pair.setCaption_e(kEnglish);
        // Two spaces count as blank. The Arabic font goes unused along with the caption, although
        // it is set: after the flip the control still shows "Save" at 11 points, not 14.
        pair.setCaption_a(QStringLiteral("  "));
        pair.setFont_a(BigBold());

        form->setLayoutDirection(Qt::RightToLeft);
        EXPECT_EQ(kind.shown(w), kEnglish);
        EXPECT_EQ(kind.fontHolder(w)->font().pointSizeF(), 11.0);
    }
}

TEST(Bilingual, SettingTheShownVersionShowsItEvenEmpty)
{
    auto form = MakeForm(Qt::RightToLeft);
    auto* label = new Tx11Label(form.get());
    label->setCaption_a(kArabic);
    EXPECT_EQ(label->text(), kArabic);
    // The fallback for blank versions belongs to a change of direction. Setting the version on
    // show takes effect as given, even when empty.
    label->setCaption_a(QString());
    EXPECT_EQ(label->text(), QString());
}

TEST(Bilingual, RadioAndCheckBoxShowTheirDirectionEvenWhenBlank)
{
    auto form = MakeForm();
    auto* radio = new Tx11RadioButton(form.get());
    auto* check = new Tx11CheckBox(form.get());
    // The Arabic caption comes first in setCaptions, so here the English one is empty and the
    // controls start out with no text.
    radio->setCaptions(kArabic, QString());
    check->setCaptions(kArabic, QString());
    EXPECT_EQ(radio->text(), QString());
    EXPECT_EQ(check->bilingual().currentCaption(), QString());
    form->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(radio->text(), kArabic);
    EXPECT_EQ(check->bilingual().currentCaption(), kArabic);
}

TEST(Bilingual, ButtonHintsSwapEvenWhenBlank)
{
    auto form = MakeForm();
    auto* button = new Tx11SpeedButton(form.get());
    button->setHints(QString(), QStringLiteral("Save the card"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Save the card"));
    form->setLayoutDirection(Qt::RightToLeft);
    // An empty hint clears the tooltip; the English hint must not linger on an Arabic form.
    EXPECT_EQ(button->toolTip(), QString());
    button->setHint_a(QString::fromUtf8("حفظ البطاقة"));
    EXPECT_EQ(button->toolTip(), QString::fromUtf8("حفظ البطاقة"));
}

TEST(Bilingual, ControlCreatedOnAnArabicFormShowsArabic)
{
    auto form = MakeForm(Qt::RightToLeft);
    auto* button = new Tx11BitBtn(form.get());
    // The form was Arabic before the button existed, so no change of direction will come to
    // correct a wrong first choice.
    button->setCaptions(kArabic, kEnglish);
    EXPECT_EQ(button->text(), kArabic);
}

TEST(Bilingual, TabTextsFollowTheSheets)
{
    auto form = MakeForm();
    auto* pages = new Tx11PageControl(form.get());
    pages->addSheet(QString::fromUtf8("عام"), QStringLiteral("General"));
    pages->addSheet(QString::fromUtf8("صور"), QStringLiteral("Pictures"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Pictures"));
    form->setLayoutDirection(Qt::RightToLeft);
    // Both tabs are checked, since the flip must reach every sheet and not just the current one.
    EXPECT_EQ(pages->tabText(0), QString::fromUtf8("عام"));
    EXPECT_EQ(pages->tabText(1), QString::fromUtf8("صور"));
}

TEST(Bilingual, NewPanelShowsItsDefaultCaptionInBothLanguages)
{
    auto form = MakeForm();
    auto* panel = new Tx11Panel(form.get());
    EXPECT_EQ(panel->captionLabel()->text(), QStringLiteral("Type the caption"));
    auto arabicForm = MakeForm(Qt::RightToLeft);
    auto* arabicPanel = new Tx11Panel(arabicForm.get());
    EXPECT_EQ(arabicPanel->captionLabel()->text(), QString::fromUtf8("أكتب العنوان"));
}

TEST(FontMap, WindowsNamesMapToInstalledFamiliesWithArabic)
{
    const QStringList families = MappedFontFamilies("Tahoma");
    ASSERT_FALSE(families.isEmpty());
    // Installed fonts differ between machines, so either family will do.
    EXPECT_TRUE(families.contains("Noto Sans Arabic") || families.contains("DejaVu Sans"));
    const QFont f = MappedFont("Microsoft Sans Serif", 8);
    EXPECT_EQ(f.pointSizeF(), 8.0);
    // The colour number holds blue in its high byte and red in its low byte: 0x800000 gives blue
    // 128, and 0xC8F0FA gives red FA, green F0, blue C8.
    EXPECT_EQ(WinColor(0x800000), QColor(0, 0, 128));
    EXPECT_EQ(WinColor(0xC8F0FA), QColor(0xFA, 0xF0, 0xC8));
}
