// Pictures of the list editor, the value lists, the employee list and the
// employee window in both languages, written only when PRISMARA_LISTS_SHOTS names a folder
// (scripts/screenshots-lists.sh).
#include "client/attendance/employees/EmpForm.h"
#include "client/attendance/employees/EmpList.h"
#include "client/attendance/lists/SetupList.h"
#include "client/attendance/lists/SetupValueList.h"
#include "client/session/RemoteData.h"
#include "framework/ui/GuardedSlot.h"
#include "tests/client/app/SecurityTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <memory>

namespace prismara {
namespace {

// Seeds a running server with one value list and two employees, stores two drawn photos through
// the employee window, then opens four windows per layout direction and saves each as a PNG. The
// pictures need the seeded rows and photos, so login, SQL and photo storing come before the loop.
// The layout direction is application-wide state, switched for each pass and put back at the end.
class ListsScreenshots : public testing::RealServerTest {};

TEST_F(ListsScreenshots, BothLanguages)
{
    const QString folder = qEnvironmentVariable("PRISMARA_LISTS_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "PRISMARA_LISTS_SHOTS not set";
    QDir().mkpath(folder);
    ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral(
        "Insert Into ValueLists (List_id, List_name) Values (1, 'Colours');"
        "Insert Into ValueListsD (List_id, Row_id, Row_data) Values (1, 1, 'Red');"
        "Insert Into ValueListsD (List_id, Row_id, Row_data) Values (1, 2, 'أزرق');"
        "Insert Into Employees (Emp_id, Name_a, Name_e, Religion, Job_id, Card_Date) "
        "Values (1, 'سامي الأحمد', 'Sami Alahmad', 1, 1, 20261201);"
        "Insert Into Employees (Emp_id, Name_a, Name_e, Religion, Job_id) Values (2, 'هدى', 'Huda', 2, 1)")));
    // Two photos for the employee window: a face-like drawing and a card-like one.
    {
        // This window exists only to store the photos; its block ends before the pictured windows
        // are built, so those load employee 1 afresh.
        TEmpForm photos(1, {});
        for (int i = 0; i < 2; ++i) {
            QImage picture(i == 0 ? QSize(300, 400) : QSize(400, 260), QImage::Format_RGB32);
            picture.fill(i == 0 ? QColor(210, 225, 240) : QColor(245, 235, 210));
            QPainter painter(&picture);
            painter.setBrush(i == 0 ? QColor(190, 140, 110) : QColor(60, 110, 170));
            painter.drawEllipse(i == 0 ? QRect(90, 80, 120, 150) : QRect(30, 60, 120, 140));
            // The painter must let go of the image before it is saved.
            painter.end();
            const QString file = dir_.filePath(QStringLiteral("photo%1.png").arg(i));
            ASSERT_TRUE(picture.save(file));
            RunGuarded(QStringLiteral("shots"), [&] { photos.StorePhoto(i, file); });
        }
        // A problem while storing a photo would show up as a message box, so none may have been
        // collected.
        ASSERT_TRUE(takeBoxes().isEmpty());
    }
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // Set before the windows are constructed, so that they are built in this direction.
        QApplication::setLayoutDirection(direction);
        const QString suffix = direction == Qt::RightToLeft ? QStringLiteral("-ar.png") : QStringLiteral("-en.png");
        const bool arabic = direction == Qt::RightToLeft;
        EmployeeCodeNames names;
        names.religion = arabic ? QStringLiteral("مسلم") : QStringLiteral("Moslem");
        names.job = arabic ? QStringLiteral("محاسب") : QStringLiteral("Accountant");
        std::unique_ptr<QWidget> windows[] = {std::make_unique<TSetupList>(), std::make_unique<TSetupValueList>(),
                                              std::make_unique<TEmpList>(), std::make_unique<TEmpForm>(1, names)};
        // The cast relies on TSetupList staying first in the array.
        static_cast<TSetupList*>(windows[0].get())->ChooseList(2);
        for (const auto& w : windows) {
            w->show();
            QApplication::processEvents();
            // The file is named after the window's object name, so two windows sharing one would
            // overwrite each other's picture.
            EXPECT_TRUE(w->grab().save(folder + u'/' + w->objectName() + suffix));
        }
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
} // namespace prismara
