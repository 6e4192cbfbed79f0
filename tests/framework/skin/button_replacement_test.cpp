/*
 * Runs ApplyFormStyle() over small forms and checks how framework buttons are swapped for skinned
 * ones. The replacement takes over the name, captions, hot key, layout place and enabled state,
 * while the old button stays on the form, hidden and renamed. Handlers stay connected to the old
 * button, so a click on the new one has to reach them through it. A setting selects the large
 * glass kind, and ordinary Qt buttons and the picker inside an edit are left alone.
 */
#include "tests/support/AppFolderFixture.h"

#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11EditButton.h"
#include "framework/controls/db/ClientDataSetSource.h"
#include "framework/controls/db/Tx11DbButtons.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/skin/ButtonReplacement.h"
#include "framework/skin/Restyle.h"
#include "framework/skin/SkinnedButtons.h"
#include "framework/skin/ThemeSettings.h"
#include "platform/dataset/ClientDataSet.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QtTest/QTest>

using namespace prismara;

namespace {

class ButtonReplacementTest : public AppFolderTest {
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        // SetupData is shared by the whole process, so values left by another test could change
        // the fonts and the kind of button expected here.
        SetupData = TSetupDataRec();
        ASSERT_TRUE(QDir().mkpath(ButtonsFolder()));
        QImage glyph(16, 16, QImage::Format_RGB32);
        glyph.fill(Qt::green);
        // A real bitmap, not an empty file, because the tests check that the glyph loaded from it
        // is not null.
        ASSERT_TRUE(glyph.save(ButtonsFolder() + "save.bmp", "BMP"));
    }
    void TearDown() override
    {
        SetupData = TSetupDataRec();
        AppFolderTest::TearDown();
    }
};

TEST_F(ButtonReplacementTest, ReplacedOnceKeepingNameTextsAndHandlers)
{
    QWidget form;
    auto* layout = new QHBoxLayout(&form);
    auto* save = new Tx11BitBtn(&form);
    save->setObjectName("btnSaveAll");
    save->setCaption_a(QStringLiteral("حفظ"));
    save->setCaption_e("Save all");
    save->setHotKey(13); // Enter
    layout->addWidget(save);
    int clicks = 0;
    QObject::connect(save, &QAbstractButton::clicked, [&] { ++clicks; });
    auto* run = new Tx11BitBtn(&form);
    run->setObjectName("btnRun");
    // No picture file exists for btnRun, so the glyph of its replacement can only come from this
    // icon.
    QPixmap designed(8, 8);
    designed.fill(Qt::blue);
    run->setIcon(QIcon(designed));
    layout->addWidget(run);
    form.show();

    ApplyFormStyle(&form, true);

    // Found by type and by the original name, which the old button must have given up for the new
    // one.
    auto* fresh = form.findChild<TsSpeedButtonMod*>("btnSaveAll");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(save->objectName(), "btnSaveAll_1");
    EXPECT_TRUE(save->isHidden());
    EXPECT_EQ(fresh->Caption_e(), "Save all");
    EXPECT_EQ(fresh->text(), "Save all");
    EXPECT_EQ(fresh->HotKey(), 13);
    EXPECT_FALSE(fresh->glyph().isNull());                 // save.bmp by name
    EXPECT_EQ(layout->indexOf(fresh), 0);                  // in the old button's place
    auto* freshRun = form.findChild<TsSpeedButtonMod*>("btnRun");
    ASSERT_NE(freshRun, nullptr);
    EXPECT_FALSE(freshRun->glyph().isNull());              // the old picture carried over

    // The counter is connected to the old button only, so it moves just when the new button passes
    // its click on.
    QTest::mouseClick(fresh, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The hidden old button no longer answers Enter; the new one does.
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);

    // A second pass finds nothing left to replace.
    const int before = form.findChildren<QAbstractButton*>().size();
    ApplyFormStyle(&form, true);
    // The total includes the hidden old buttons, so it would grow if the second pass replaced
    // anything again.
    EXPECT_EQ(form.findChildren<QAbstractButton*>().size(), before);
    EXPECT_EQ(form.findChildren<TsSpeedButtonMod*>().size(), 2);
}

TEST_F(ButtonReplacementTest, GlassChoiceGivesLargeButtonsWithTheOldFont)
{
    // Has to be written before ApplyFormStyle(), which picks the kind of button by this setting.
    IniFile(IniFileName()).writeString("MainTheme", "SetupData.UseglassButton", "True");
    QWidget form;
    auto* ok = new Tx11BitBtn(&form);
    ok->setObjectName("btnOK");
    QFont font("DejaVu Serif", 13);
    ok->setFont(font);
    // Disabled before the pass, to show that the state is copied as well as followed later.
    ok->setEnabled(false);
    ApplyFormStyle(&form, true);
    auto* fresh = form.findChild<TsButtonMod*>("btnOK");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->skinSection(), "BUTTON_HUGE");
    EXPECT_EQ(fresh->font().pointSize(), 13);
    // The folder holds only save.bmp and the old button had no icon, so there is nothing to show.
    EXPECT_TRUE(fresh->icon().isNull());
    EXPECT_FALSE(fresh->isEnabled());
    ok->setEnabled(true); // follows the old button's state
    EXPECT_TRUE(fresh->isEnabled());
}

TEST_F(ButtonReplacementTest, FormWithoutFrameworkButtonsUnchanged)
{
    QWidget form;
    // The name is one that gets replaced on a framework button; here the class rules it out.
    auto* plain = new QPushButton(&form);
    plain->setObjectName("btnOK");
    ApplyFormStyle(&form, true);
    EXPECT_EQ(form.findChildren<QAbstractButton*>().size(), 1);
    EXPECT_EQ(plain->objectName(), "btnOK");
}

// The data button goes on showing its own font, 13 points, and only its Font_a takes the family of
// the set-up button font. The plain framework button, given the same font, changes to the set-up
// family altogether.
TEST_F(ButtonReplacementTest, DataButtonKeepsItsFaceAndSizeInTheButtonFont)
{
    QWidget form;
    auto* save = new Tx11dbSpeedButton(&form);
    save->setObjectName("btnPost");
    save->setFont(QFont("DejaVu Serif", 13));
    auto* plain = new Tx11SpeedButton(&form);
    plain->setObjectName("btnPlain");
    plain->setFont(QFont("DejaVu Serif", 13));
    ApplyFormStyle(&form, true);
    auto* fresh = form.findChild<TsSpeedButtonMod*>("btnPost");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->font().family(), "DejaVu Serif");
    EXPECT_EQ(fresh->font().pointSize(), 13);
    EXPECT_EQ(fresh->Font_a().family(), SetupData.buttonFont().family());
    auto* freshPlain = form.findChild<TsSpeedButtonMod*>("btnPlain");
    ASSERT_NE(freshPlain, nullptr);
    EXPECT_EQ(freshPlain->font().family(), SetupData.buttonFont().family());
}

// An edit-action data button becomes a user-click button: clicking the
// replacement runs the form's handler and leaves the data in browse state.
TEST_F(ButtonReplacementTest, EditActionButtonBecomesAUserClickButton)
{
    dataset::ClientDataSet data;
    data.setFields({{"Name", dataset::FieldType::WideString, 20}});
    data.createDataSet();
    data.append();
    data.setValue("Name", QStringLiteral("Ali"));
    // Posting leaves one record in browse state. If the edit action still ran, the click would put
    // the data set into edit state and the check below would fail.
    data.post();
    QWidget form;
    ClientDataSetSource source(&data);
    auto* edit = new Tx11dbBitBtn(&form);
    edit->setObjectName("btnEdit");
    edit->setDataSource(&source);
    edit->setDataAction(atEdit);
    auto* next = new Tx11dbBitBtn(&form);
    next->setObjectName("btnNext");
    next->setDataSource(&source);
    // The action differs from the name on purpose: the click must end in Insert, so the action is
    // what carries over.
    next->setDataAction(atAdd);
    int handled = 0;
    QObject::connect(edit, &QAbstractButton::clicked, [&handled] { ++handled; });
    ApplyFormStyle(&form, true);
    auto* fresh = form.findChild<TsSpeedButtonMod*>("btnEdit");
    ASSERT_NE(fresh, nullptr);
    QTest::mouseClick(fresh, Qt::LeftButton);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(data.state(), dataset::DataSetState::Browse);
    // Other data actions still act.
    auto* add = form.findChild<TsSpeedButtonMod*>("btnNext");
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(data.state(), dataset::DataSetState::Insert);
}

// The picker is created by the edit and belongs to it, so the pass must not treat it as a button
// of the form.
TEST_F(ButtonReplacementTest, PickerButtonOfAnEditStaysInItsEdit)
{
    QWidget form;
    auto* edit = new Tx11EditButton(&form);
    edit->setObjectName("edtFile");
    form.show();
    const QList<QAbstractButton*> before = edit->findChildren<QAbstractButton*>();
    ASSERT_EQ(before.size(), 1);
    ApplyFormStyle(&form, true);
    // Compares the pointers, not just the count, so a new button in the old one's place would be
    // noticed.
    EXPECT_EQ(edit->findChildren<QAbstractButton*>(), before);
    EXPECT_FALSE(before.first()->isHidden());
    EXPECT_TRUE(form.findChildren<TsSpeedButtonMod*>().isEmpty());
}

} // namespace
