// The free-floating ruler and its menu in both interface languages. With
// PRISMARA_SCREENSHOT_DIR set (scripts/screenshots-carddesign.sh runs this
// under Xvfb) the pictures are saved there for a person to look at.
#include "client/carddesign/PixelMMConverter.h"
#include "client/carddesign/ScreenRuler.h"
#include "framework/core/AppPaths.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace prismara::testing {
namespace {

void save(const QPixmap& picture, const QString& name)
{
    const QString folder = qEnvironmentVariable("PRISMARA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        picture.save(folder + u'/' + name);
    }
}

TEST(RulerScreens, FloatingRulerAndMenuInBothLanguages)
{
    QTemporaryDir dir;
    SetAppFolderForTesting(dir.path());
    for (const bool arabic : {false, true}) {
        qApp->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const QString suffix = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        TScreenRulerMainForm ruler;
        ruler.setGeometry(40, 40, 520, 70);
        ruler.SetTickSides(SideTop | SideBottom);
        ruler.SetRulerUnit(2);
        ruler.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ruler));
        save(ruler.grab(), QStringLiteral("ruler-mm-%1.png").arg(suffix));

        TScreenRulerMainForm pixels;
        pixels.setGeometry(40, 140, 300, 300);
        pixels.SetTickSides(SideBottom | SideLeft);
        pixels.SetRulerUnit(1);
        pixels.SetRulerShape(1);
        pixels.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pixels));
        save(pixels.grab(), QStringLiteral("ruler-L-pixels-%1.png").arg(suffix));

        ruler.menu()->popup(ruler.mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ruler.menu()));
        save(ruler.menu()->grab(), QStringLiteral("ruler-menu-%1.png").arg(suffix));
        const QList<QAction*> items = ruler.menu()->actions();
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[1]->text(), arabic ? QStringLiteral("مليمتر") : QStringLiteral("Milimeter"));
        EXPECT_TRUE(items[1]->isChecked());
        EXPECT_EQ(ruler.menu()->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        ruler.menu()->close();

        // Choosing "Pixel" in the menu switches the unit.
        items[0]->trigger();
        EXPECT_EQ(ruler.rulerUnit(), RulerUnit::Pixels);
        // Arrow keys move the floating ruler; with Shift they resize from the top-left.
        const QRect before = ruler.geometry();
        QTest::keyClick(&ruler, Qt::Key_Right, Qt::ControlModifier);
        EXPECT_EQ(ruler.geometry(), before.translated(5, 0));
        QTest::keyClick(&ruler, Qt::Key_Left, Qt::ShiftModifier);
        EXPECT_EQ(ruler.geometry().left(), before.left() + 4);
        EXPECT_EQ(ruler.geometry().width(), before.width() + 1);
    }
    qApp->setLayoutDirection(Qt::LeftToRight);
    SetAppFolderForTesting(QString());
}

} // namespace
} // namespace prismara::testing
