/*
 * Common ground for the interface tests: a derived fixture starts in left-to-right English, can
 * switch to Arabic and can read the log back as lines. The application folder, direction and
 * message-box presenter are all process-wide.
 */
#pragma once

#include "framework/core/AppPaths.h"
#include "framework/ui/Messages.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace prismara::testing {

// Gives each test its own program folder (INI and log files) and restores
// the interface language and the message-box seam afterwards.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        SetAppFolderForTesting(folder_.path());
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void TearDown() override
    {
        // A presenter often captures a test's local variables by reference, so it must not outlive
        // the test.
        SetMessageBoxPresenterForTesting({});
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    static void UseArabic(bool arabic)
    {
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }

    static QStringList LogLines()
    {
        QFile file(LogFileName());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        // Carriage returns and empty lines are dropped; leading spaces stay, so indentation can be
        // checked.
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line).remove(QLatin1Char('\r'));
            if (!text.isEmpty())
                lines.append(text);
        }
        return lines;
    }

    // Removes the folder when the fixture is destroyed, after TearDown.
    QTemporaryDir folder_;
};

} // namespace prismara::testing
