/*
 * Checks how skins are listed, chosen and shown, from the skin menu to the work area, the side
 * strips and the main window. Skins are .qss files that a test writes into its own application
 * folder; the menu reads that folder and choosing an entry changes the active skin of the whole
 * process. Because of this shared state the fixture activates the default skin before and after
 * each test. Drawing is checked by grabbing a widget and reading single pixels.
 */
#include "tests/support/AppFolderFixture.h"

#include "client/app/ClientMainForm.h"
#include "client/app/SideStripButton.h"
#include "client/app/SkinMenu.h"
#include "client/app/StartUp.h"
#include "client/app/WorkAreaBackground.h"
#include "framework/core/AppPaths.h"
#include "framework/skin/Skins.h"
#include "framework/skin/ThemeSettings.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace prismara {
namespace {

class SkinLookTest : public AppFolderTest {
protected:
    // The base prepares the application folder, so it runs before SkinsFolder() is used.
    // Activating the default skin gives each test the same start.
    void SetUp() override
    {
        AppFolderTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(SkinsFolder()));
        ActivateSkin(QString::fromLatin1(kDefaultSkinName));
    }
    void TearDown() override
    {
        ActivateSkin(QString::fromLatin1(kDefaultSkinName));
        qApp->setStyleSheet(QString());
        // The message presenter and the program ender are process-wide, and one test gives them
        // lambdas that refer to its local variables. They are removed here so that they cannot be
        // called after those variables are gone.
        SetMessageBoxPresenterForTesting({});
        SetProgramEnder({});
        AppFolderTest::TearDown();
    }
    // The file name without .qss becomes the skin's name. The default sheet is an empty rule,
    // enough for tests that care about the list and not the look.
    void addSkin(const QString& name, const QByteArray& sheet = "QWidget { }")
    {
        QFile file(SkinsFolder() + name + QStringLiteral(".qss"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sheet);
    }
    // Collects the marks from both lists, with a prefix for the source. A result with one entry
    // thus proves that choosing in one list cleared the mark in the other.
    static QStringList checkedSkins(const TSkinMenu& menu)
    {
        QStringList checked;
        for (QAction* item : menu.EmbeddedItems())
            if (item->isChecked())
                checked << QStringLiteral("embedded:") + item->text();
        for (QAbstractButton* item : menu.ExternalItems())
            if (item->isChecked())
                checked << QStringLiteral("external:") + item->text();
        return checked;
    }
    // Looks for the caption, not the skin name, so an '&' in a name has to be doubled here.
    // Answers null when there is no such entry.
    static QAbstractButton* externalItem(const TSkinMenu& menu, const QString& text)
    {
        for (QAbstractButton* item : menu.ExternalItems())
            if (item->text() == text)
                return item;
        return nullptr;
    }
};

TEST_F(SkinLookTest, ChoosingASkinChecksOnlyItsItemAndStoresNothing)
{
    for (const char* name : {"Sand", "Midnight", "Black & White"})
        addSkin(QString::fromLatin1(name));
    // The ini names Sand while the default skin is active. The menu must mark the active skin, and
    // the same bytes must still be in the file at the end.
    const QByteArray ini = "[MainTheme]\r\nBorderSkinName=Sand\r\n";
    {
        QFile file(IniFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    TSkinMenu menu;
    menu.Build();
    EXPECT_EQ(checkedSkins(menu), QStringList{"embedded:Air (internal)"});
    EXPECT_EQ(menu.EmbeddedMenu()->defaultAction(), menu.EmbeddedItems().value(0));

    // The caption doubles '&' so the name shows as it is; the skin is the name.
    QAbstractButton* blackWhite = externalItem(menu, QStringLiteral("Black && White"));
    ASSERT_NE(blackWhite, nullptr);
    blackWhite->click();
    EXPECT_EQ(ActiveSkinName(), QStringLiteral("Black & White"));
    EXPECT_EQ(checkedSkins(menu), QStringList{"external:Black && White"});
    // The default action belongs to the embedded list, so it is cleared while a skin from a file
    // is active.
    EXPECT_EQ(menu.EmbeddedMenu()->defaultAction(), nullptr);

    externalItem(menu, QStringLiteral("Midnight"))->click();
    EXPECT_EQ(ActiveSkinName(), QStringLiteral("Midnight"));
    EXPECT_EQ(checkedSkins(menu), QStringList{"external:Midnight"});

    menu.EmbeddedItems().value(0)->trigger();
    EXPECT_EQ(ActiveSkinName(), QStringLiteral("Air (internal)"));
    EXPECT_EQ(checkedSkins(menu), QStringList{"embedded:Air (internal)"});

    // A skin put on elsewhere (the options dialog) is marked at the next opening.
    ActivateSkin(QStringLiteral("sand"));
    // Emitting the signal stands in for opening the menu, without a popup that would take the
    // focus.
    emit menu.aboutToShow();
    EXPECT_EQ(checkedSkins(menu), QStringList{"external:Sand"});

    QFile file(IniFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the line ends are compared as well.
    EXPECT_EQ(file.readAll(), ini);
}

TEST_F(SkinLookTest, FortyFiveSkinFilesLieSortedInColumnsOfTwenty)
{
    QStringList names;
    // The files are written from 45 down to 1, so the order of creation cannot pass for sorting.
    // Two-digit numbers keep text order and number order the same: the 22 "Even" names come first,
    // and "odd Skin 01" has index 22.
    for (int i = 45; i >= 1; --i) {
        const QString name = QStringLiteral("%1 Skin %2").arg(i % 2 ? "odd" : "Even").arg(i, 2, 10, QLatin1Char('0'));
        addSkin(name);
        names << name;
    }
    names.sort(Qt::CaseInsensitive);
    TSkinMenu menu;
    menu.Build();
    const QList<QAbstractButton*> items = menu.ExternalItems();
    ASSERT_EQ(items.size(), 45);
    QList<int> perColumn(3, 0);
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->text(), names[i]);
        const QPoint cell = menu.ExternalCell(items[i]);
        // x is the column and y the row: index 19 lies at (0, 19), index 20 at (1, 0) and the
        // last, 44, at (2, 4).
        EXPECT_EQ(cell, QPoint(i / 20, i % 20)) << i;
        // A wrong column has already failed the check above; this guard keeps it from also
        // indexing outside the list.
        if (cell.x() >= 0 && cell.x() < 3)
            ++perColumn[cell.x()];
    }
    EXPECT_EQ(perColumn, QList<int>({20, 20, 5}));
    EXPECT_EQ(menu.EmbeddedItems().size(), 1);
}

TEST_F(SkinLookTest, ANewSkinFileShowsAfterTheListIsMarkedStaleOrAtTheNextOpening)
{
    addSkin(QStringLiteral("Sand"));
    TSkinMenu menu;
    menu.Build();
    ASSERT_EQ(menu.ExternalItems().size(), 1);
    addSkin(QStringLiteral("Steel"));
    menu.Build();   // built already: nothing changes without a reason
    EXPECT_EQ(menu.ExternalItems().size(), 1);
    MarkSkinMenusStale();
    // Marking the menus stale empties the list at once; the entries come back with the next
    // Build().
    EXPECT_TRUE(menu.ExternalItems().isEmpty());
    menu.Build();
    EXPECT_EQ(menu.ExternalItems().size(), 2);

    addSkin(QStringLiteral("Copper"));
    emit menu.aboutToShow();
    ASSERT_EQ(menu.ExternalItems().size(), 3);
    // Copper was added last but is listed first, so the new file is sorted in and not just
    // appended.
    EXPECT_EQ(menu.ExternalItems().first()->text(), QStringLiteral("Copper"));
}

TEST_F(SkinLookTest, ArrowKeysWalkTheColumnsAndEnterChooses)
{
    // 25 skins fill the first column with 20 and leave 5 for the second.
    for (int i = 1; i <= 25; ++i)
        addSkin(QStringLiteral("Skin %1").arg(i, 2, 10, QLatin1Char('0')));
    QWidget window;
    window.show();
    TSkinMenu menu(&window);
    menu.popup(QPoint(0, 0));
    menu.ExternalMenu()->popup(QPoint(100, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.ExternalMenu()));
    const QList<QAbstractButton*> items = menu.ExternalItems();
    ASSERT_EQ(items.size(), 25);
    items[0]->setFocus();
    // Key presses go to the focused widget, so the walk must not start before the first item has
    // the focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return items[0]->hasFocus(); }));
    struct Step {
        Qt::Key key;
        int focused;
    };
    // Up and down a column (stopping at its top), across to the short
    // second column and back.
    const Step steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Up, 0}, {Qt::Key_Up, 0},   {Qt::Key_Right, 20},
                          {Qt::Key_Left, 0}, {Qt::Key_Down, 1}, {Qt::Key_Right, 21}, {Qt::Key_Down, 22}};
    for (const Step& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_TRUE(items[step.focused]->hasFocus()) << step.focused;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(ActiveSkinName(), QStringLiteral("Skin 23"));
    // Choosing in the submenu has to close the outer menu too.
    EXPECT_TRUE(menu.isHidden());
}

TEST_F(SkinLookTest, ExitAsksAndEndsOnlyOnYes)
{
    int ended = 0;
    // The counter takes the place of really ending the program, which would end the test run with
    // it.
    SetProgramEnder([&] { ++ended; });
    QStringList asked;
    bool yes = false;
    SetMessageBoxPresenterForTesting([&](TQ11FormMsg& box) {
        asked << box.text();
        return yes ? TQ11FormMsg::kResultOk : TQ11FormMsg::kResultCancel;
    });
    TSkinMenu menu;
    menu.ExitItem()->trigger();
    EXPECT_EQ(ended, 0);
    yes = true;
    menu.ExitItem()->trigger();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(asked, QStringList({"Close application?", "Close application?"}));
}

TEST(WorkAreaBackground, CoverSizeKeepsProportionsAndCoversTheArea)
{
    struct Case {
        QSize picture, area, expected;
    };
    // For 1440 x 1000 in 774 x 650, fitting the width would give a height of 537, too little, so
    // the height decides: 650 * 1440 / 1000 = 936. An empty picture gives the invalid default
    // QSize, while an empty area gives a size of 0 x 0.
    const Case cases[] = {
        {{200, 100}, {100, 100}, {200, 100}},   // wider: area height, cropped on the right
        {{100, 200}, {100, 100}, {100, 200}},   // taller: area width, cropped at the bottom
        {{160, 100}, {320, 200}, {320, 200}},   // same proportions: exactly the area
        {{1440, 1000}, {774, 650}, {936, 650}},
        {{3, 7}, {10, 10}, {10, 23}},           // whole-number division truncates
        {{0, 100}, {100, 100}, {}},             // no picture, nothing drawn
        {{100, 100}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoverSize(c.picture, c.area), c.expected) << c.picture.width() << "x" << c.picture.height();
}

// Horizontal makes the left half red, Vertical the top half; the rest stays blue. Which colour
// shows at a point therefore tells which part of the picture was drawn there.
QImage TwoHalves(QSize size, Qt::Orientation split)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const QRect first = split == Qt::Horizontal ? QRect(0, 0, size.width() / 2, size.height())
                                                : QRect(0, 0, size.width(), size.height() / 2);
    p.fillRect(image.rect(), Qt::blue);
    p.fillRect(first, Qt::red);
    return image;
}

TEST_F(SkinLookTest, WorkAreaDrawsThePictureFromTheTopLeftCorner)
{
    TWorkArea area;
    area.setBackground(QColor(Qt::green));
    // A frame would take pixels at the edges, and the picture would no longer have the full 100 x
    // 100 to cover.
    area.setFrameShape(QFrame::NoFrame);
    area.resize(100, 100);
    // Each picture is twice the area's size in one direction, so only its
    // first half (red) shows.
    area.SetPicture(TwoHalves({200, 100}, Qt::Horizontal));
    QImage shot = area.grab().toImage();
    // The point near the far corner tells the two placements apart: a centred picture would show
    // its column 145 here, which is blue.
    EXPECT_EQ(shot.pixelColor(95, 95), QColor(Qt::red));
    area.SetPicture(TwoHalves({100, 200}, Qt::Vertical));
    shot = area.grab().toImage();
    EXPECT_EQ(shot.pixelColor(95, 95), QColor(Qt::red));
    area.SetPicture(QImage());
    // Without a picture the plain background colour must come through, with nothing left of the
    // last one.
    shot = area.grab().toImage();
    EXPECT_EQ(shot.pixelColor(50, 50), QColor(Qt::green));
    EXPECT_FALSE(WorkAreaPicture().isNull());
}

TEST_F(SkinLookTest, SideStripTakesTheExitButtonsTextColour)
{
    addSkin(QStringLiteral("Red"), "QPushButton#btnExit { color: #c81e1e; }");
    addSkin(QStringLiteral("Green"), "QPushButton#btnExit { color: #1e9632; }");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* exitButton = new QPushButton(QStringLiteral("Exit "), &window);
    // The skins' rule selects the button by this object name; without it neither colour would
    // apply.
    exitButton->setObjectName(QStringLiteral("btnExit"));
    auto* button = new TSideStripButton(&window);
    button->setText(QStringLiteral("Reports"));
    button->setAutoRaise(true);
    button->setFixedSize(200, 40);
    layout->addWidget(exitButton);
    layout->addWidget(button);
    const int strip = SideStripWidth(button);
    // The pixel checks below need a strip that is wide enough to have an inner edge.
    ASSERT_GE(strip, 4);

    struct Case {
        const char* skin;
        QColor colour;
        Qt::LayoutDirection direction;
    };
    const Case cases[] = {
        {"Red", QColor(0xc8, 0x1e, 0x1e), Qt::LeftToRight},
        {"Green", QColor(0x1e, 0x96, 0x32), Qt::LeftToRight},   // a new skin shows at the next paint
        {"Red", QColor(0xc8, 0x1e, 0x1e), Qt::RightToLeft},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ActivateSkin(QString::fromLatin1(c.skin)));
        button->setLayoutDirection(c.direction);
        EXPECT_EQ(SideStripColour(button), c.colour);
        const QImage shot = button->grab().toImage();
        const bool ltr = c.direction == Qt::LeftToRight;
        // These are the last column of the strip and the first one beyond it. With a strip of 6
        // pixels on the 200 wide button they are 5 and 6 from left to right, and 194 and 193 from
        // right to left.
        const int inside = ltr ? strip - 1 : 200 - strip;
        const int outside = ltr ? strip : 200 - strip - 1;
        // Top, middle and bottom row: the strip must run over the full height of 40.
        for (int y : {0, 20, 39})
            EXPECT_EQ(shot.pixelColor(inside, y), c.colour) << c.skin << " y " << y;
        EXPECT_NE(shot.pixelColor(outside, 3), c.colour) << c.skin;
        // The two ends must differ, so the strip is on one side only.
        EXPECT_NE(shot.pixelColor(ltr ? 0 : 199, 3), shot.pixelColor(ltr ? 199 : 0, 3)) << c.skin;
    }

    // A button outside the main window has no Exit button to follow: no strip.
    TSideStripButton lone;
    EXPECT_FALSE(SideStripColour(&lone).isValid());
}

TEST_F(SkinLookTest, MainWindowCarriesTheSkinButtonStripsAndBackground)
{
    // An empty ender keeps anything the form does from ending the test process.
    SetProgramEnder([] {});
    TClientMainForm form;
    form.Timer()->stop();
    auto* skins = form.findChild<QToolButton*>(QStringLiteral("SkinsButton"));
    ASSERT_NE(skins, nullptr);
    EXPECT_NE(qobject_cast<TSkinMenu*>(skins->menu()), nullptr);
    EXPECT_FALSE(skins->toolTip().isEmpty());
    EXPECT_NE(qobject_cast<TWorkArea*>(form.MdiArea()), nullptr);
    auto* exitButton = form.findChild<QPushButton*>(QStringLiteral("btnExit"));
    ASSERT_NE(exitButton, nullptr);
    // Without entries the loop below would check nothing and still pass.
    ASSERT_FALSE(form.GroupButtons().isEmpty());
    for (QToolButton* group : form.GroupButtons()) {
        EXPECT_NE(qobject_cast<TSideStripButton*>(group), nullptr);
        EXPECT_EQ(SideStripColour(group), exitButton->palette().color(QPalette::ButtonText));
    }
    // The command buttons are checked after a group has been opened, since they belong to the
    // chosen group.
    form.GroupClick(3);
    ASSERT_FALSE(form.CommandButtons().isEmpty());
    for (QToolButton* command : form.CommandButtons())
        EXPECT_NE(qobject_cast<TSideStripButton*>(command), nullptr);
}

} // namespace
} // namespace prismara
