/*
 * Runs the restyling pass over small forms and checks what each control ends up with. A table of
 * rows, keyed by class name, is matched against every component, and the first fitting row alone
 * is applied, so the order of the rows is part of the behaviour. The theme reaches the pass
 * through the INI file and the global SetupData, which the fixture resets around each test.
 */
#include "tests/support/AppFolderFixture.h"

#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11EditButton.h"
#include "framework/controls/Tx11Label.h"
#include "framework/controls/Tx11Panel.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/skin/ButtonGlyphs.h"
#include "framework/skin/Restyle.h"
#include "framework/skin/SkinnedPanels.h"
#include "framework/skin/ThemeSettings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScrollArea>

#include <stdexcept>

using namespace prismara;

namespace {

// SetupData is global and would carry one test's colours into the next, so it is reset both before
// and after. The fixture also saves a small red bitmap as Refresh2.bmp, which gives the refresh
// button a glyph to load.
class RestyleTest : public AppFolderTest {
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        SetupData = TSetupDataRec();
        ASSERT_TRUE(QDir().mkpath(ButtonsFolder()));
        QImage glyph(16, 16, QImage::Format_RGB32);
        glyph.fill(Qt::red);
        ASSERT_TRUE(glyph.save(ButtonsFolder() + "Refresh2.bmp", "BMP"));
    }
    void TearDown() override
    {
        SetupData = TSetupDataRec();
        AppFolderTest::TearDown();
    }
    // Prefers the control's own Color property and otherwise asks the palette for the widget's
    // background role. The cast is unchecked, so an object without that property must be a
    // QWidget.
    static QColor colorOf(QObject& o)
    {
        if (o.metaObject()->indexOfProperty("Color") >= 0)
            return o.property("Color").value<QColor>();
        auto& w = static_cast<QWidget&>(o);
        return w.palette().color(w.backgroundRole());
    }
};

TEST_F(RestyleTest, FirstMatchingRowDecidesAndAFailureDoesNotStopThePass)
{
    QWidget form;
    auto* first = new QFrame(&form);
    first->setObjectName("first");
    auto* broken = new QLabel(&form);
    broken->setObjectName("broken");
    auto* last = new QFrame(&form);
    last->setObjectName("last");
    QStringList visited;
    const RestyleTable table{
        {"QLabel", nullptr,
         [&](QObject& o, const RestyleContext&) {
             visited << o.objectName();
             // The exception must stay inside this one component: the frame created after it still
             // has to be visited.
             throw std::runtime_error("bad label");
         }},
        {"QFrame", nullptr, [&](QObject& o, const RestyleContext&) { visited << "frame:" + o.objectName(); }},
    };
    const TarrButtonImgs glyphs;
    RestyleComponents(form, table, {SetupData, glyphs});
    // QLabel is a QFrame too, but its own row came first and no later row ran.
    EXPECT_EQ(visited, QStringList({"frame:first", "broken", "frame:last"}));
    QFile log(LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log entry names the component first and then gives the exception's text.
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("Error: broken Err:bad label"));
}

TEST_F(RestyleTest, FormAndComponentsTakeTheTheme)
{
    // Stored colours keep red in the lowest byte, so 0x0000FF is written as the decimal text 255
    // and comes back as QColor(255, 0, 0). The test never calls ReadThemeSettings, so
    // ApplyFormStyle has to pick these values up itself.
    IniFile(IniFileName()).writeString("MainTheme", "SetupData.MenuBackground", QString::number(0x0000FF));
    IniFile(IniFileName()).writeString("MainTheme", "SetupData.Maincolor", QString::number(0x00FF00));
    QWidget form;
    auto* scroll = new QScrollArea(&form);
    auto* plain = new QFrame(&form);
    auto* label = new QLabel(&form); // a frame class, but not a plain panel
    auto* caption = new TsGradientPanelMod(&form);
    // This panel and plainGradient share a class, yet this one is expected to become a title bar:
    // height 20 grows to 35, the placeholder caption is cleared, and a fixed blue replaces the
    // theme's colours.
    caption->setObjectName("FormCaption");
    caption->resize(100, 20);
    caption->setCaption_e("Type the caption ");
    auto* tools = new TsPanelMod(&form);
    tools->setObjectName("PFPanelTop");
    tools->resize(100, 20);
    tools->setColor(QColor(1, 2, 3));
    auto* plainGradient = new TsGradientPanelMod(&form);
    auto* refresh = new Tx11SpeedButton(&form);
    refresh->setObjectName("btnRefreshAll");

    ApplyFormStyle(&form, false);

    EXPECT_EQ(colorOf(form), QColor(255, 0, 0));
    EXPECT_EQ(colorOf(*scroll), QColor(255, 0, 0));
    // Maincolor was stored as 0x00FF00, which is green in either byte order.
    EXPECT_EQ(colorOf(*plain), QColor(0, 255, 0));
    // A label is a frame too, but no plain panel: it only follows its form.
    EXPECT_EQ(label->palette().color(label->backgroundRole()), QColor(255, 0, 0));

    EXPECT_EQ(caption->height(), 35);
    EXPECT_EQ(caption->Caption_e(), "");
    EXPECT_EQ(caption->color1(), QColor(0, 0, 0xFA));
    EXPECT_FALSE(caption->useSkinColor());
    EXPECT_EQ(caption->font().pointSize(), 14);
    EXPECT_EQ(caption->fontColor(), QColor(255, 255, 255));

    EXPECT_EQ(tools->height(), 35);
    EXPECT_EQ(tools->color(), QColor(1, 2, 3)); // a plain skinned panel keeps its colours
    EXPECT_EQ(tools->Font_a().pointSize(), 14);

    // Maincolor is green in this test, so the gradient's two ends do not follow it; both are
    // 0xFBF0E6, which makes the panel a single flat colour.
    EXPECT_EQ(plainGradient->color1(), ColorFromWin(0xFBF0E6));
    EXPECT_EQ(plainGradient->color2(), ColorFromWin(0xFBF0E6));

    EXPECT_FALSE(refresh->icon().isNull());
    EXPECT_EQ(refresh->font().family(), SetupData.buttonFont().family());
    EXPECT_TRUE(refresh->autoRaise());
}

TEST_F(RestyleTest, RowsInTheirOrder)
{
    const RestyleTable& table = FormStyleTable();
    // Asserted before the rows are read, because at() needs a valid index. Adding, removing or
    // moving a row shifts the positions below and has to be matched here.
    ASSERT_EQ(table.size(), 22);
    EXPECT_STREQ(table.first().className, "prismara::Tx11Form");
    EXPECT_STREQ(table.at(2).className, "prismara::TsGradientPanelMod");
    EXPECT_STREQ(table.at(4).className, "prismara::TsPanelMod");
    TsGradientPanelMod gradient;
    EXPECT_EQ(FormStyleRowOf(gradient, table), 2); // before the plain skinned panel row
    QScrollArea scroll;
    // QScrollArea derives from QFrame but takes the form's colour where a plain frame takes
    // Maincolor, so its row has to be found first.
    EXPECT_EQ(FormStyleRowOf(scroll, table), 12);
}

TEST_F(RestyleTest, LabelsBecomeTransparentOverTheirForm)
{
    IniFile(IniFileName()).writeString("MainTheme", "SetupData.MenuBackground", QString::number(0x0000FF));
    QWidget form;
    form.resize(200, 100);
    auto* label = new Tx11Label(&form);
    label->setGeometry(10, 10, 120, 30);
    ApplyFormStyle(&form, false);
    QImage image(form.size(), QImage::Format_ARGB32);
    form.render(&image);
    // Where the label has no text, the form's red shows through.
    EXPECT_EQ(image.pixelColor(12, 12), QColor(255, 0, 0));
}

TEST_F(RestyleTest, InnerPartsOfCompositeControlsKeepTheirLook)
{
    QWidget form;
    auto* panel = new Tx11Panel(&form);
    // Taken before the pass so that it can be compared with the look after it.
    const QColor captionBack = panel->TextBackColor();
    auto* edit = new Tx11EditButton(&form);
    // The picker button is built by the edit control itself; finding it by base class avoids
    // depending on its exact type.
    auto* picker = edit->findChild<QAbstractButton*>();
    ASSERT_NE(picker, nullptr);
    const QFont pickerFont = picker->font();
    auto* ownLabel = new Tx11Label(&form);
    ApplyFormStyle(&form, false);
    EXPECT_EQ(panel->TextBackColor(), captionBack); // the caption label is the panel's own
    EXPECT_TRUE(panel->TextTransparent());
    EXPECT_EQ(picker->font(), pickerFont);
    EXPECT_EQ(ownLabel->color(), ColorFromWin(0xF9FAF5)); // a form's own label is styled
    // The panel as a whole is still styled; only the parts it owns are left alone.
    EXPECT_EQ(panel->color(), ColorFromWin(SetupData.Maincolor));
}

} // namespace
