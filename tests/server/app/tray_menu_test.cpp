// The server's tray menu follows the language chosen at the first start.
#include "framework/core/AppPaths.h"
#include "server/app/ServerMainForm.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace prismara;

TEST(ServerTrayMenu, FollowsTheLanguageChosenAfterTheWindowExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetAppFolderForTesting(dir.path());
    const Qt::LayoutDirection before = QApplication::layoutDirection();
    // Pinned to left to right first, so the English texts below hold whatever direction the test
    // machine starts with.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    {
        TServerMainForm form;
        EXPECT_EQ(form.mShutDown()->text(), "Shut down");
        // The first start's language question answers Arabic.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        // The same form object is asked again, so its menu has to take the new direction without
        // being built anew.
        EXPECT_EQ(form.mShutDown()->text(), QString::fromUtf8("إنهاء"));
        EXPECT_EQ(form.mAbout()->text(), QString::fromUtf8("معلومات ..."));
        EXPECT_EQ(form.mRestoreDB()->text(), QString::fromUtf8("استعادة قاعدة البيانات"));
        // This entry keeps its English text under right to left, unlike its three neighbours.
        EXPECT_EQ(form.mBackupOptions()->text(), "Backup Options");
        EXPECT_EQ(form.Menu()->layoutDirection(), Qt::RightToLeft);
        QApplication::setLayoutDirection(Qt::LeftToRight);
        EXPECT_EQ(form.mShutDown()->text(), "Shut down");
        EXPECT_EQ(form.mRestoreDB()->text(), "Restore DB");
    }
    // The form has left its scope by now, so putting back the shared direction and folder can't
    // reach it.
    QApplication::setLayoutDirection(before);
    SetAppFolderForTesting({});
}
