// The employee window against the real server program: a new employee with
// list codes, dates and two photos from files, the pixel limit, the edit
// right, and opening an employee from the list.
#include "client/attendance/employees/EmpForm.h"
#include "client/attendance/employees/EmpList.h"
#include "client/attendance/lists/ListsSearch.h"
#include "client/imagectrl/camera/CamCaptureForm.h"
#include "client/imagectrl/scanner/ScanForm.h"
#include "client/imagectrl/viewer/ZSImage.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/pickers/PickDate.h"
#include "common/wire/WireText.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/Tx11Label.h"
#include "framework/grid/TsDBGridMod.h"
#include "framework/ui/GuardedSlot.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/devices/camera/ScriptedCameraSource.h"
#include "platform/imaging/PixelLimit.h"
#include "tests/client/app/SecurityTestSupport.h"
#include "tests/support/SaneTestBackend.h"
#include "tests/support/server/SqliteFile.h"

#include <QDate>
#include <QFileDialog>
#include <QImage>
#include <QComboBox>
#include <QPointer>
#include <QSpinBox>
#include <QTest>

namespace prismara {
namespace {

using testing::OnNextDialog;
using testing::QueryInt;

// Gives each test a real server with an Admin session and two employees, 1 and 7. Results are
// mostly checked in the database file itself, so a window that merely shows the right value does
// not pass.
class EmployeeWindow : public testing::RealServerTest {
protected:
    // The scanner is SANE's test backend; set before the first SANE call.
    static void SetUpTestSuite() { UseSaneTestBackend(); }
    void SetUp() override
    {
        RealServerTest::SetUp();
        ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
        // The highest number, 7, decides that a new employee gets 8. Employee 1 has a religion
        // code, so a window opened on it also has a code name to show.
        ASSERT_TRUE(ExecRemoteSQL(QStringLiteral(
            "Insert Into Employees (Emp_id, Name_a, Name_e, Religion) Values (1, 'سامي', 'Sami', 1);"
            "Insert Into Employees (Emp_id, Name_a, Name_e, Religion) Values (7, 'هدى', 'Huda', 0)")));
        // A print count is the server's: set behind its back, as prints would have.
        testing::ExecSql(dbFile(), QStringLiteral("Update Employees Set Print_count = 2 Where Emp_id = 1"));
    }
    void TearDown() override
    {
        // The pixel limit and the camera factory are global to the process and would otherwise
        // carry over into the next test.
        imaging::SetPixelLimit(0);
        devices::SetCameraFactory({});
        // Windows opened through the list or ShowEmployee are not owned by the test body, so any
        // still open are deleted here, before the base class tears down.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TEmpForm*>(w) || qobject_cast<TEmpList*>(w))
                delete w;
        RealServerTest::TearDown();
    }
    int count(const QString& where) const
    {
        // The condition goes into the SQL as it stands, so quotes in values must already be
        // doubled. With Emp_id in it the result is 1 when everything holds and 0 otherwise.
        return QueryInt(dbFile(), QStringLiteral("Select Count(*) From Employees Where ") + where);
    }
    // Writes a one-coloured picture of the given size into the test's folder. The format is passed
    // explicitly and not taken from the name.
    QString picture(const QString& name, QSize size, const char* format) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    // Browse as the operator does: the open dialog takes the file.
    void browse(TEmpForm& w, int index, const QString& file)
    {
        // Registered before the click, because the click opens a modal dialog and returns only
        // once that has closed. QFileDialog's accept is protected, hence the call by name.
        OnNextDialog<QFileDialog>([file](QFileDialog& d) {
            d.selectFile(file);
            QMetaObject::invokeMethod(&d, "accept");
        });
        // Photo indexes start at 0 and button names at 1: index 0 clicks btnBrowse1.
        w.Button(QStringLiteral("btnBrowse%1").arg(index + 1))->click();
    }
    // Returns the first employee window found, or null; the caller does not come to own it. Which
    // one is returned is only certain while a single window is open.
    static TEmpForm* openedWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TEmpForm*>(w))
                return form;
        return nullptr;
    }
};

TEST_F(EmployeeWindow, NewEmployeeWithCodesDatesAndTwoPhotosFromFiles)
{
    TEmpForm w(0, {});
    w.show();
    EXPECT_TRUE(w.Record().IsNew());
    EXPECT_EQ(w.Edit(QStringLiteral("Emp_id"))->text(), QStringLiteral("8"));  // highest plus one

    // The apostrophe checks that the value is quoted correctly on its way into SQL, and the
    // badge's leading zeros that it stays text.
    w.Edit(QStringLiteral("Name_e"))->setText(QStringLiteral("O'Hara"));
    w.Edit(QStringLiteral("Badge"))->setText(QStringLiteral("00417"));
    // OK is clicked without choosing a row, so the code taken is that of the row the search opens
    // on.
    OnNextDialog<TListsSearch>([](TListsSearch& d) { d.BtnOk()->click(); });
    w.Button(QStringLiteral("xReligionBtn"))->click();
    EXPECT_EQ(w.Edit(QStringLiteral("Religion"))->text(), QStringLiteral("1"));
    EXPECT_EQ(w.CodeName(QStringLiteral("Religion"))->text(), QStringLiteral("Moslem"));
    // The calendar opens on today, whatever the field holds.
    int shown = 0;
    // The date is read before OK closes the calendar. It is a number, year * 10000 + month * 100 +
    // day, which is also how the database holds it, while the field shows it with dashes.
    OnNextDialog<TTFormCalendar>([&shown](TTFormCalendar& d) {
        shown = d.Date();
        d.BtnOk()->click();
    });
    w.Button(QStringLiteral("xExp_dateBtn"))->click();
    const int today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toInt();
    EXPECT_EQ(shown, today);
    EXPECT_EQ(w.Edit(QStringLiteral("Exp_date"))->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

    w.Button(QStringLiteral("btnSave"))->click();
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(w.Record().IsNew());
    // One name given: the other stays empty (only list items copy names).
    EXPECT_EQ(count(QStringLiteral("Emp_id=8 and Name_e='O''Hara' and Badge='00417' and Religion=1 and Exp_date=")
                    + QString::number(today)),
              1);

    browse(w, 0, picture(QStringLiteral("front.png"), {120, 160}, "PNG"));
    browse(w, 1, picture(QStringLiteral("side.jpg"), {90, 120}, "JPG"));
    EXPECT_TRUE(takeBoxes().isEmpty());
    // Files are stored as GIF.
    EXPECT_EQ(count(QStringLiteral("Emp_id=8 and hex(substr(EMp_Image1,1,4))='47494638' "
                                   "and hex(substr(EMp_Image2,1,4))='47494638'")),
              1);
    // The two sizes differ, so photos stored under each other's index would be noticed.
    EXPECT_EQ(w.Photo(0)->Picture().size(), QSize(120, 160));
    EXPECT_EQ(w.Photo(1)->Picture().size(), QSize(90, 120));
    // A photo saved the names typed meanwhile too.
    EXPECT_EQ(count(QStringLiteral("Emp_id=8 and Name_e='O''Hara'")), 1);

    // The photos come back when the employee is opened again.
    TEmpForm again(8, {});
    EXPECT_EQ(again.Photo(0)->Picture().size(), QSize(120, 160));
    EXPECT_EQ(again.Edit(QStringLiteral("Badge"))->text(), QStringLiteral("00417"));
}

TEST_F(EmployeeWindow, PicturesOverThePixelLimitOrNotPicturesAreRefused)
{
    TEmpForm w(1, {});
    const QString big = picture(QStringLiteral("big.png"), {400, 300}, "PNG");
    // Set only after the file is written: 400 * 300 is 120000 pixels against a limit of 10000.
    imaging::SetPixelLimit(100 * 100);
    browse(w, 0, big);
    QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("pixels"))) << boxes.first().toStdString();
    EXPECT_EQ(count(QStringLiteral("Emp_id=1 and EMp_Image1 is null")), 1);

    // With the small limit lifted, the next refusal can only come from the file's content.
    imaging::SetPixelLimit(0);
    const QString text = dir_.filePath(QStringLiteral("notes.png"));
    {
        // The inner block closes the file, and so flushes it, before StorePhoto reads it.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    // Calls StorePhoto without the dialog; under RunGuarded the refusal is collected as a message
    // box, like one from a button.
    RunGuarded(QStringLiteral("test"), [&] { w.StorePhoto(1, text); });
    boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("notes.png"))) << boxes.first().toStdString();
    EXPECT_EQ(count(QStringLiteral("Emp_id=1 and EMp_Image2 is null")), 1);

    // A stored photo over the limit is not decoded: the window says why.
    RunGuarded(QStringLiteral("test"), [&] { w.StorePhoto(0, big); });
    EXPECT_TRUE(takeBoxes().isEmpty());
    // Lowered again only after the big photo was stored without complaint, so that opening the
    // employee is what meets the limit.
    imaging::SetPixelLimit(100 * 100);
    TEmpForm again(1, {});
    EXPECT_TRUE(again.Photo(0)->Picture().isNull());
    EXPECT_FALSE(again.findChild<Tx11Label*>(QStringLiteral("lblPhoto1"))->text().isEmpty());
}

// Runs work on the picture dialog once it shows (the device opens after the dialog).
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> work)
{
    // The timer polls every 10 ms from inside the dialog's own event loop, so WhenShown has to be
    // called before the click that opens the dialog. Another kind of modal window fails the cast
    // and the polling goes on.
    auto* wait = new QTimer;
    QObject::connect(wait, &QTimer::timeout, [wait, work] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the work runs: the work may wait in an event loop of its own, where the
        // timer would fire again and start it a second time.
        wait->stop();
        // Deleted later because the timer's own signal is still being handled, and the lambda
        // running now belongs to that connection.
        wait->deleteLater();
        work(*dialog);
    });
    wait->start(10);
}

TEST_F(EmployeeWindow, CameraPhotosAreGifsAndScannedPhotosTheScannersPage)
{
    QImage frame(160, 120, QImage::Format_RGB32);
    frame.fill(Qt::red);
    // The frame is captured by value, and a new source is made on each call, so the factory does
    // not depend on this test's locals.
    devices::SetCameraFactory([frame] {
        return std::make_unique<devices::ScriptedCameraSource>(QList<QImage>{frame},
                                                               devices::ScriptedCameraSource::Behaviour::Frames, 20);
    });
    TEmpForm w(7, {});
    w.show();
    WhenShown<TCamCaptureForm>([](TCamCaptureForm& form) { form.BtnOk()->click(); });
    w.Button(QStringLiteral("btnCamera1"))->click();
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(count(QStringLiteral("Emp_id=7 and hex(substr(EMp_Image1,1,4))='47494638'")), 1);
    // The size is that of the scripted frame, so the photo did come from the camera.
    EXPECT_EQ(w.Photo(0)->Picture().size(), QSize(160, 120));

    QByteArray page;
    WhenShown<TScanForm>([&page](TScanForm& form) {
        // The device opens after the dialog shows, so its settings can only be chosen once it is
        // ready. A failed ASSERT in here leaves the lambda, not the test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.DeviceReady(); }, 10000)) << form.StatusText().toStdString();
        form.CbSource()->setCurrentText(QStringLiteral("Flatbed"));
        form.CbMode()->setCurrentText(QStringLiteral("Color"));
        form.SeResolution()->setValue(50);
        form.SetExtraOptions({{QStringLiteral("read-return-value"), QStringLiteral("Default")},
                              {QStringLiteral("test-picture"), QStringLiteral("Color pattern")}});
        form.BtnScan()->click();
        // The scan runs while the event loop turns; OK may only be clicked once it has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Scanning(); }, 30000));
        form.BtnOk()->click();
        // Read here, while the form that names the file still exists. If it cannot be opened, page
        // stays empty and the check after the click ends the test.
        QFile scanned(form.ResultFile());
        if (scanned.open(QIODevice::ReadOnly))
            page = scanned.readAll();
    });
    w.Button(QStringLiteral("btnScanner2"))->click();
    EXPECT_TRUE(takeBoxes().isEmpty());
    ASSERT_FALSE(page.isEmpty());
    // The page is stored byte for byte.
    dataset::ClientDataSet stored;
    OpenRemoteDataSet(stored, QStringLiteral("TestEmployees"),
                      QStringLiteral("Select EMp_Image2 From Employees Where Emp_id=7"), true);
    ASSERT_TRUE(stored.isActive());
    // Unlike camera pictures and chosen files, a scanned page is not turned into a GIF, so the
    // stored bytes must equal the scanner's file.
    EXPECT_EQ(stored.value(QStringLiteral("EMp_Image2")).toByteArray(), page);
    EXPECT_FALSE(w.Photo(1)->Picture().isNull());
}

TEST_F(EmployeeWindow, WithoutTheEditRightNothingChanges)
{
    // Adds a group, 20, and a user in it, 21, both with no features, so the clerk inherits no
    // right from the group either.
    testing::ExecSql(dbFile(), QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                                              "Values (20, 0, 'Clerks', 0, 0)"));
    testing::ExecSql(dbFile(), QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                                              "Values (21, 20, 'clerk', 0, 0)"));
    // Done while Admin is still logged in. Only the new login below makes CurrentUser the clerk.
    ASSERT_TRUE(UserSecurityClient().SetUserPassword(21, QString(), EncodeSqlText(QStringLiteral("pw"))));
    logout();
    ASSERT_TRUE(loginAs(QStringLiteral("clerk"), QStringLiteral("pw")));
    ASSERT_FALSE(CurrentUser.Edit_Data);

    // A null in the row must not look like an edit: the first save below, with nothing typed, has
    // to pass without a refusal.
    testing::ExecSql(dbFile(), QStringLiteral("Update Employees Set UseIMage1 = NULL Where Emp_id = 1"));
    TEmpForm w(1, {});
    EXPECT_EQ(w.Edit(QStringLiteral("Name_e"))->text(), QStringLiteral("Sami"));
    EXPECT_TRUE(w.Edit(QStringLiteral("Name_e"))->isReadOnly());
    // Saving what was shown is no change at all.
    w.Button(QStringLiteral("btnSave"))->click();
    EXPECT_TRUE(takeBoxes().isEmpty());
    const QString refusal = QStringLiteral("You don't have permision to act this task");
    // No dialog handler is registered for these buttons: the refusal must come before any list or
    // calendar opens.
    w.Button(QStringLiteral("xJob_idBtn"))->click();
    EXPECT_EQ(takeBoxes(), QStringList{refusal});
    w.Button(QStringLiteral("xCard_DateBtn"))->click();
    EXPECT_EQ(takeBoxes(), QStringList{refusal});
    RunGuarded(QStringLiteral("test"), [&] { w.StorePhoto(0, picture(QStringLiteral("p.png"), {20, 20}, "PNG")); });
    EXPECT_EQ(takeBoxes(), QStringList{refusal});
    // Read-only stops typing but not setText, so this gets a changed value as far as the save,
    // which has to refuse it by itself.
    w.Edit(QStringLiteral("Name_e"))->setText(QStringLiteral("Changed"));
    w.Button(QStringLiteral("btnSave"))->click();
    EXPECT_EQ(takeBoxes(), QStringList{refusal});
    EXPECT_EQ(count(QStringLiteral("Emp_id=1 and Name_e='Sami' and EMp_Image1 is null")), 1);
    // The server refuses the change too, whatever the client does.
    dataset::ClientDataSet data;
    // Works on the record without a window, so the client's checks on the controls are passed by.
    // The record is given the data set, which is declared first and therefore outlives it.
    EmployeeRecord direct(data, QStringLiteral("TestEmployee"));
    direct.Open(1);
    EXPECT_THROW(direct.Save({{QStringLiteral("Name_e"), QStringLiteral("Forced")}}), std::exception);
    // Discards any boxes the refused save raised; only the exception and the unchanged row matter
    // here.
    takeBoxes();
    EXPECT_EQ(count(QStringLiteral("Emp_id=1 and Name_e='Sami'")), 1);
}

TEST_F(EmployeeWindow, TheListOpensEmployeesAndNewOnes)
{
    // Created on the heap and left to TearDown, which deletes list windows too.
    auto* list = new TEmpList;
    list->show();
    // OpenCurrentClick opens the data set's current row, so the row is chosen first.
    ASSERT_TRUE(list->Db().locate(QStringLiteral("Emp_id"), {1}));
    list->OpenCurrentClick();
    TEmpForm* opened = openedWindow();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Record().Id(), 1);
    EXPECT_EQ(opened->Edit(QStringLiteral("Print_count"))->text(), QStringLiteral("2"));
    EXPECT_EQ(opened->CodeName(QStringLiteral("Religion"))->text(), QStringLiteral("Moslem"));
    // The same employee again brings that window forward.
    list->OpenCurrentClick();
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += qobject_cast<TEmpForm*>(w) ? 1 : 0;
    EXPECT_EQ(windows, 1);
    // Deleted so that the later checks for no window, and for the new employee's window, do not
    // find this one.
    delete opened;

    // An employee deleted meanwhile: the reason, and no window.
    ShowEmployee({}, 999);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Error: Employee 999 does not exist")});
    EXPECT_EQ(openedWindow(), nullptr);

    list->BtnAdd()->click();
    opened = openedWindow();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->Record().IsNew());
    EXPECT_EQ(opened->Edit(QStringLiteral("Emp_id"))->text(), QStringLiteral("8"));
    // Once saved, opening that employee brings the same window forward.
    opened->Edit(QStringLiteral("Name_e"))->setText(QStringLiteral("Nour"));
    opened->Button(QStringLiteral("btnSave"))->click();
    EXPECT_TRUE(takeBoxes().isEmpty());
    // The list shows the new employee, as its current row.
    EXPECT_EQ(list->Db().recordCount(), 3);
    EXPECT_EQ(list->Db().value(QStringLiteral("Name_e")).toString(), QStringLiteral("Nour"));
    ShowEmployee({}, 8);
    // The window was opened for a new employee, without a number. It is found because the lookup
    // goes by the number its record has since the save, not by the one it was opened with.
    EXPECT_EQ(openedWindow(), opened);
    windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += qobject_cast<TEmpForm*>(w) ? 1 : 0;
    EXPECT_EQ(windows, 1);
}

} // namespace
} // namespace prismara
