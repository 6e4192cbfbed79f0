/*
 * Checks which size a form gets when its placement is restored: the built size by default, raised
 * to the minimum if that is larger, and the stored Width and Height once they exist. The calls
 * share one settings folder, so those relying on nothing being stored run before the writes.
 */
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/ui/FormPlacement.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace prismara {
namespace {

TEST(FormPlacement, NothingStoredKeepsTheBuiltSizeAndAStoredSizeWins)
{
    QTemporaryDir dir;
    SetAppFolderForTesting(dir.path());
    const QRect screen(0, 0, 1920, 1080);
    PlacementRules rules;
    rules.saveSize = true;

    // A layout's minimum is far below the size the form was built with.
    FormPlacement p = RestoredPlacement(QStringLiteral("Fx.Main"), rules, QRect(0, 0, 1024, 700), QSize(300, 200),
                                        screen, {screen});
    EXPECT_EQ(QSize(p.width, p.height), QSize(1024, 700));

    // A minimum above the built size still holds.
    p = RestoredPlacement(QStringLiteral("Fx.Main"), rules, QRect(0, 0, 400, 300), QSize(640, 480), screen, {screen});
    EXPECT_EQ(QSize(p.width, p.height), QSize(640, 480));

    WriteIniSetting(QStringLiteral("Fx.Main"), QStringLiteral("Width"), 800);
    WriteIniSetting(QStringLiteral("Fx.Main"), QStringLiteral("Height"), 600);
    p = RestoredPlacement(QStringLiteral("Fx.Main"), rules, QRect(0, 0, 1024, 700), QSize(300, 200), screen, {screen});
    EXPECT_EQ(QSize(p.width, p.height), QSize(800, 600));
    // Drops the override before dir goes out of scope and deletes the folder.
    SetAppFolderForTesting(QString());
}

} // namespace
} // namespace prismara
