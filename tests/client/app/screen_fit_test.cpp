// The main window on a common office screen, against the server program:
// with every work window open, in English and in Arabic, the main window
// still fits 1366 x 768 and 1280 x 720, every work window lies inside the
// work area, the data-entry form (maximised) keeps each toolbar control in
// reach, and no label or editor of the employee form covers another. With
// PRISMARA_SCREENSHOTS set, the windows are saved as pictures there.
#include "SecurityTestSupport.h"

#include "client/app/ClientMainForm.h"
#include "client/attendance/employees/EmpForm.h"
#include "client/records/entry/GeneralTableForm.h"
#include "client/session/DataModule.h"
#include "client/session/WorkWindows.h"
#include "client/imagectrl/viewer/ZSImage.h"
#include "framework/core/IniSettings.h"
#include "tests/client/session/DesignedFields.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace prismara::testing {
namespace {

// The work windows the side menu opens without a question first.
const char* const kWorkWindowItems[] = {"mSetupData1", "SetupValueList1", "mCardDesign", "mSecurity",
                                        "mCardreport", "mEmployeeDate1",  "mCardPrint",  "mniFingureSearch1"};

QString Shots()
{
    return qEnvironmentVariable("PRISMARA_SCREENSHOTS");
}

void Shoot(QWidget* window, const QString& name)
{
    if (Shots().isEmpty())
        return;
    QDir().mkpath(Shots());
    QApplication::processEvents();
    window->grab().save(Shots() + u'/' + name + QStringLiteral(".png"));
}

// Where a widget lies in another's coordinates.
QRect RectIn(const QWidget* widget, const QWidget* in)
{
    return QRect(widget->mapTo(in, QPoint(0, 0)), widget->size());
}

bool IsControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const TZSImage*>(w);
}

// Visible controls of root that cover one another (a control inside
// another, such as a combo's own edit, does not count).
QStringList Overlaps(QWidget* root)
{
    QList<QWidget*> controls;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (IsControl(w) && w->isVisibleTo(root) && !w->size().isEmpty())
            controls << w;
    QStringList out;
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect shared = RectIn(a, root).intersected(RectIn(b, root));
            if (shared.width() > 2 && shared.height() > 2)
                out << a->objectName() + u'/' + b->objectName();
        }
    return out;
}

class ScreenFit : public RealServerTest {
protected:
    void SetUp() override
    {
        RealServerTest::SetUp();
        ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
        const QList<DesignedField> fields = WithSystemFields(
            {{"First_Name", 0, 50, false, 0}, {"Last_Name", 0, 50, false, 0}, {"Staff_No", 0, 20, false, 0},
             {"Department", 0, 60, false, 0}, {"Photo", 6, 0, false, 0}});
        ASSERT_TRUE(MethodAdminClient().CreateTableSchema(QStringLiteral("Staff"), FieldList(fields), nullptr,
                                                          CurrentUser.User_id))
            << MethodAdminClient().ErrorMessage().toStdString();
        tableId_ = QueryInt(dbFile(), QStringLiteral("SELECT Table_id FROM Table_List WHERE Table_Name = 'Staff'"));
        ASSERT_GT(tableId_, 0);
    }
    void TearDown() override
    {
        QApplication::setLayoutDirection(Qt::LeftToRight);
        RealServerTest::TearDown();
    }
    int tableId_ = 0;
};

TEST_F(ScreenFit, EveryWorkWindowFitsAnOfficeScreenInBothLanguages)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        const QString lang = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        WriteIniSetting(QStringLiteral("Global"), QStringLiteral("GUI"), arabic ? 1 : 0);
        TClientMainForm main;
        main.Timer()->stop();
        main.setGeometry(0, 0, 1366, 768);
        main.show();
        QApplication::processEvents();

        for (const char* item : kWorkWindowItems) {
            QAction* action = main.MenuItem(QString::fromLatin1(item));
            ASSERT_NE(action, nullptr) << item;
            action->trigger();
            QApplication::processEvents();
        }
        ShowWorkWindow(QStringLiteral("EmpForm:new"), [] { return new TEmpForm(0, {}); });
        auto* entry = static_cast<TGeneralTableForm*>(ShowWorkWindow(
            QStringLiteral("GeneralTableForm:") + QString::number(tableId_),
            [this] { return TGeneralTableForm::CreateForTable(tableId_, QStringLiteral("Staff"), QString(), QString()); }));
        ASSERT_NE(entry, nullptr);
        entry->LoadTableData();
        QApplication::processEvents();
        EXPECT_TRUE(takeBoxes().isEmpty());
        ASSERT_GE(main.MdiArea()->subWindowList().size(), 9);

        // The main window never asks for more than the screen.
        for (const QSize screen : {QSize(1366, 768), QSize(1280, 720)}) {
            SCOPED_TRACE(screen.width());
            EXPECT_LE(main.minimumSizeHint().width(), screen.width());
            EXPECT_LE(main.minimumSizeHint().height(), screen.height());
            main.resize(screen);
            QApplication::processEvents();
            EXPECT_EQ(main.size(), screen);

            // Each work window inside the work area; a maximised one is the area.
            const QRect area = main.MdiArea()->viewport()->rect();
            for (QMdiSubWindow* frame : main.MdiArea()->subWindowList()) {
                if (frame->isMaximized())
                    EXPECT_EQ(frame->geometry(), area) << frame->widget()->objectName().toStdString();
                else
                    EXPECT_TRUE(area.contains(frame->geometry()))
                        << frame->widget()->objectName().toStdString() << " at " << frame->geometry().x() << ','
                        << frame->geometry().y() << ' ' << frame->width() << 'x' << frame->height();
            }

            // The data-entry form opens maximised, its toolbar wholly inside it.
            auto* entryFrame = qobject_cast<QMdiSubWindow*>(entry->parentWidget());
            ASSERT_NE(entryFrame, nullptr);
            main.MdiArea()->setActiveSubWindow(entryFrame);
            QApplication::processEvents();
            EXPECT_TRUE(entryFrame->isMaximized());
            for (const char* name : {"btnAdd", "btnSave", "btnSearch", "btnReset", "btnPrint", "btnPreview",
                                     "btnDesign", "btnExit", "cbPreview", "cbLockControl", "lblRecordCount"}) {
                auto* control = entry->findChild<QWidget*>(QString::fromLatin1(name));
                ASSERT_NE(control, nullptr) << name;
                EXPECT_TRUE(control->isVisible()) << name;
                EXPECT_TRUE(entry->rect().contains(RectIn(control, entry))) << name;
            }
            if (screen.width() == 1366)
                Shoot(&main, QStringLiteral("fit-entry-maximised-") + lang);
        }
        main.resize(1366, 768);
        QApplication::processEvents();

        // Not maximised, the form still lies inside the work area.
        auto* entryFrame = qobject_cast<QMdiSubWindow*>(entry->parentWidget());
        entryFrame->showNormal();
        QApplication::processEvents();
        EXPECT_TRUE(main.MdiArea()->viewport()->rect().contains(entryFrame->geometry()));
        Shoot(&main, QStringLiteral("fit-entry-normal-") + lang);

        // The employee form: nothing covers anything.
        TEmpForm* employee = nullptr;
        for (QMdiSubWindow* frame : main.MdiArea()->subWindowList())
            if (auto* e = qobject_cast<TEmpForm*>(frame->widget()))
                employee = e;
        ASSERT_NE(employee, nullptr);
        auto* employeeFrame = qobject_cast<QMdiSubWindow*>(employee->parentWidget());
        main.MdiArea()->setActiveSubWindow(employeeFrame);
        QApplication::processEvents();
        EXPECT_TRUE(Overlaps(employee).isEmpty()) << Overlaps(employee).join(u' ').toStdString();
        Shoot(&main, QStringLiteral("fit-employee-") + lang);

        main.MdiArea()->tileSubWindows();
        Shoot(&main, QStringLiteral("fit-main-") + lang);
        main.MdiArea()->closeAllSubWindows();
        QApplication::processEvents();
    }
}

} // namespace
} // namespace prismara::testing
