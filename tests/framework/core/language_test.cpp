/*
 * Checks that the interface language follows the application's layout direction: only
 * right-to-left selects the Arabic choice, and the automatic setting counts as not Arabic.
 */
#include "framework/core/Language.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace prismara;

TEST(Language, FollowsTheApplicationDirection)
{
    // The direction is global to the application, so it is restored at the end for later tests.
    const Qt::LayoutDirection saved = QGuiApplication::layoutDirection();
    const struct { Qt::LayoutDirection dir; bool arabic; } cases[] = {
        {Qt::RightToLeft, true}, {Qt::LeftToRight, false}, {Qt::LayoutDirectionAuto, false},
    };
    for (const auto& c : cases) {
        QGuiApplication::setLayoutDirection(c.dir);
        EXPECT_EQ(IsArabicUi(), c.arabic);
        EXPECT_EQ(LangText(QStringLiteral("نعم"), "Yes"), c.arabic ? QStringLiteral("نعم") : QString("Yes"));
        EXPECT_EQ(IfThenVariant(IsArabicUi(), 1, 2).toInt(), c.arabic ? 1 : 2);
    }
    QGuiApplication::setLayoutDirection(saved);
}
