// A new user's road against the real server and a ZK terminal on loopback:
// register the terminal in the setup, pick the employee table in the
// monitor, poll; punches show with names and photos, an unknown badge as
// "New Employee", early punches dropped, repeats once; Close while polling.
#include "client/attendance/ClockTransReadClient.h"
#include "client/attendance/TerminalFiles.h"
#include "client/attendance/monitor/FullAutoPullForm.h"
#include "client/attendance/setup/SetupClock.h"
#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "client/session/RemoteData.h"
#include "common/wire/WireText.h"
#include "framework/core/AppPaths.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/Value.h"
#include "tests/client/session/DesignedFields.h"
#include "tests/support/server/ServerProcess.h"
#include "tests/support/zksim/ZkSimulator.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace prismara;
using prismara::zksim::Punch;
using prismara::zksim::ZkSimulator;
namespace zk = prismara::terminals::zk;

namespace {

// Encodes a plain 40 by 50 picture in one colour as PNG, so that a test can tell whose photo is on
// show by reading a single pixel. PNG keeps colours exactly, which the pixel comparisons rely on.
QByteArray PhotoBytes(QColor colour)
{
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // QBuffer writes through a pointer to bytes, so bytes is declared first and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives each test its own application folder, server process and simulated terminal, with Admin
// logged in. The connection, CurrentUser, GeneralSetup, the message box presenter and the
// application folder are shared by the whole process, so what a test sets there has to be undone
// in TearDown. The asserts inside the helpers only leave the helper; the test that called it
// carries on.
class MonitorEndToEnd : public ::testing::Test {
protected:
    // The order counts: the application folder is set before folders and the ini file are written,
    // the server runs before the client connects, and the account is read after the login. When an
    // assert fails here the test body is skipped, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetAppFolderForTesting(dir.path());
        ASSERT_TRUE(EnsureTerminalFolders());
        // A message box would wait for a click that never comes, so its text is collected and OK
        // is answered. Many asserts print the collected texts as the reason for a failure.
        SetMessageBoxPresenterForTesting([this](TQ11FormMsg& box) {
            boxes << box.text();
            return TQ11FormMsg::kResultOk;
        });
        // Back to the defaults, so that an ignore time or a KeepTransFile set by an earlier test
        // cannot reach this one.
        GeneralSetup = TSetupDataRec_();
        server = std::make_unique<prismara::testing::ServerProcess>();
        ASSERT_TRUE(server->started()) << server->output().toStdString();
        server->writeClientIni();
        ASSERT_TRUE(client::DM().ConnectToServer());
        ASSERT_TRUE(UserSecurityClient().Login_User(EncodeSqlText(QStringLiteral("Admin")), EncodeSqlText(QStringLiteral("123"))));
        CurrentUser = ParseUserInfo(UserSecurityClient().GetAccountInfo(QStringLiteral("Admin")));
    }
    // The client lets go of its connection while the server still runs, and only then is the
    // server ended. The presenter holds a pointer to this fixture and has to be dropped before the
    // fixture is destroyed.
    void TearDown() override
    {
        client::DM().CloseConnection();
        server.reset();
        CurrentUser = TzSecUserInfo{};
        GeneralSetup = TSetupDataRec_();
        SetMessageBoxPresenterForTesting({});
        SetAppFolderForTesting(QString());
    }

    // Adds one row the way the client does: the rows are opened in a dataset, one is appended and
    // posted locally, and ApplyRemoteUpdates sends it to the server under the name the dataset was
    // opened with. The tests store the badge with leading zeros (00417), while the terminal
    // reports 417.
    void AddEmployee(double id, const QString& name, const QString& badge, const QByteArray& photo)
    {
        dataset::ClientDataSet ds;
        OpenRemoteDataSet(ds, QStringLiteral("TestEmployees"), QStringLiteral("Select * From Employees"), true);
        ASSERT_TRUE(ds.isActive());
        ds.append();
        ds.setValue(QStringLiteral("Emp_id"), id);
        ds.setValue(QStringLiteral("Name_e"), name);
        ds.setValue(QStringLiteral("Badge"), badge);
        // Here the column takes the picture's own bytes; the Staff table of a later test holds a
        // key to a stored picture instead.
        ds.setValue(QStringLiteral("EMp_Image1"), photo);
        ds.post();
        ASSERT_TRUE(ApplyRemoteUpdates(ds, QStringLiteral("TestEmployees"), true)) << boxes.join(u'|').toStdString();
    }

    // The terminal registered through the setup window as a user would.
    void RegisterTerminal(quint16 port)
    {
        // Call this before any other terminal exists: the checks expect the new row to get number
        // 1 and the name Clock1, and the grid to hold one row after saving.
        TSetupClock setup;
        ASSERT_TRUE(setup.Open());
        setup.AddRow();
        EXPECT_EQ(setup.ClockIdEdit()->text(), QStringLiteral("1"));
        EXPECT_EQ(setup.ClockNameEdit()->text(), QStringLiteral("Clock1"));
        // The entry is found by its stored kind number and not by its place, so the list may be
        // reordered without breaking the test.
        setup.KindList()->setCurrentIndex(setup.KindList()->findData(6)); // ZKEM
        setup.ConnectionList()->setCurrentIndex(setup.ConnectionList()->findData(2));
        ASSERT_TRUE(setup.SetSetting(QStringLiteral("IP Address"), QStringLiteral("127.0.0.1")));
        // The port comes from the simulator of this test, so the monitor's read ends up there.
        ASSERT_TRUE(setup.SetSetting(QStringLiteral("TCP Port"), QString::number(port)));
        ASSERT_TRUE(setup.SetSetting(QStringLiteral("Password"), QStringLiteral("0")));
        ASSERT_TRUE(setup.SaveRow()) << boxes.join(u'|').toStdString();
        EXPECT_EQ(setup.ClockGrid()->rowCount(), 1);
    }

    // A second terminal read by the maker's program, which is not installed
    // here: its read fails after the first terminal's file was written.
    void RegisterMissingProgramTerminal()
    {
        // Call this after RegisterTerminal, since the last check expects two rows in the grid.
        TSetupClock setup;
        ASSERT_TRUE(setup.Open());
        setup.AddRow();
        setup.KindList()->setCurrentIndex(setup.KindList()->findData(4)); // IDTI
        setup.ConnectionList()->setCurrentIndex(setup.ConnectionList()->findData(2));
        ASSERT_TRUE(setup.SetSetting(QStringLiteral("IP Address"), QStringLiteral("127.0.0.1")));
        ASSERT_TRUE(setup.SetSetting(QStringLiteral("TCP Port"), QStringLiteral("9")));
        ASSERT_TRUE(setup.SaveRow()) << boxes.join(u'|').toStdString();
        EXPECT_EQ(setup.ClockGrid()->rowCount(), 2);
    }

    // Points the monitor at the Employees table and its id, name, photo and badge columns. The
    // tests call it before the first poll, because the badges read from a terminal are looked up
    // through these columns.
    void PrepareMonitor(TFullAutoPullForm& monitor)
    {
        ASSERT_TRUE(monitor.SetTable(QStringLiteral("Employees"))) << boxes.join(u'|').toStdString();
        ASSERT_TRUE(monitor.ChooseColumns(QStringLiteral("Emp_id"), QStringLiteral("Name_e"), QStringLiteral("EMp_Image1"),
                                          QStringLiteral("Badge")));
        monitor.Poller().Reader().SetWaits(0, 1500, 3000);
    }

    // Waits until the spy has seen count signals in all, not count more: a test waiting for its
    // second cycle passes 2. Each round runs the event loop for up to 100 ms and ends early on a
    // signal, so 200 rounds give about 20 seconds at most. Create the spy before the cycle starts,
    // or a quick cycle could end unseen.
    static bool WaitForCycle(TFullAutoPullForm& monitor, QSignalSpy& spy, int count = 1)
    {
        for (int i = 0; i < 200 && spy.count() < count; ++i)
            spy.wait(100);
        return spy.count() >= count;
    }

    // Declared first and so destroyed last, after the server and the simulator.
    QTemporaryDir dir;
    std::unique_ptr<prismara::testing::ServerProcess> server;
    QStringList boxes;
    ZkSimulator sim;
};

// F12 has two meanings, chosen by whether there are unsaved changes: without them it adds a row,
// with them it saves. The test goes through add, save, cancel, save again and delete on a single
// row.
TEST_F(MonitorEndToEnd, TheSetupsKeysAddSaveCancelAndDeleteFromAnyField)
{
    TSetupClock setup;
    ASSERT_TRUE(setup.Open());
    setup.show();
    // A widget only gets the keyboard focus in the active window, so the window is activated and
    // given 50 ms of events before the name field takes the focus.
    QApplication::setActiveWindow(&setup);
    QTest::qWait(50);
    QLineEdit* name = setup.ClockNameEdit();
    name->setFocus();
    // Each key goes to the name field, which shows that the window's keys work while a text field
    // has the focus.
    auto press = [name](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(name, key, modifiers);
    };

    press(Qt::Key_F12);  // nothing changed: adds
    EXPECT_EQ(setup.ClockIdEdit()->text(), QStringLiteral("1"));
    EXPECT_TRUE(setup.HasChanges());
    setup.KindList()->setCurrentIndex(setup.KindList()->findData(6));
    setup.ConnectionList()->setCurrentIndex(setup.ConnectionList()->findData(2));
    ASSERT_TRUE(setup.SetSetting(QStringLiteral("IP Address"), QStringLiteral("127.0.0.1")));
    press(Qt::Key_F12);  // the new row: saves
    ASSERT_EQ(setup.ClockGrid()->rowCount(), 1) << boxes.join(u'|').toStdString();
    EXPECT_FALSE(setup.HasChanges());

    // With the text selected, typing replaces it: Clock1 becomes Gate, and cancelling has to bring
    // Clock1 back.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Gate"));
    EXPECT_TRUE(setup.HasChanges());
    press(Qt::Key_F12, Qt::ControlModifier);  // cancels the change
    EXPECT_EQ(name->text(), QStringLiteral("Clock1"));
    EXPECT_FALSE(setup.HasChanges());

    // Nothing is selected this time, so the keys add to the text and the name becomes "Clock1 B".
    QTest::keyClicks(name, QStringLiteral(" B"));
    press(Qt::Key_F12);  // a change of the stored row: saves it
    // Read from the dataset and not from the edit field, to show that the change reached the row.
    EXPECT_EQ(setup.Db().value(QStringLiteral("Clock_Name")).toString(), QStringLiteral("Clock1 B"));
    EXPECT_EQ(setup.ClockGrid()->rowCount(), 1);

    // In a text field Ctrl+Del would delete a word; here it deletes the row.
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(setup.ClockGrid()->rowCount(), 0) << boxes.join(u'|').toStdString();
}

// Of the four punches two reach the list. 07:58:12 and 07:58:40 fall in one minute and become one
// row, 06:59 lies before the ignore time, and 08:00 belongs to a badge without an employee.
TEST_F(MonitorEndToEnd, PunchesShowWithNamesAndPhotos)
{
    AddEmployee(17, QStringLiteral("Salma"), QStringLiteral("00417"), PhotoBytes(Qt::red));
    RegisterTerminal(sim.port());
    GeneralSetup.IgnoreTransbef = true;
    GeneralSetup.IgnoreTransbefTime = QStringLiteral("07:00");
    // The terminal knows the user as 417 and the table as 00417; the name appears only if the
    // badge is padded before the lookup.
    sim.addUser(QStringLiteral("417"), QStringLiteral("Salma"));
    sim.addPunch(Punch{QStringLiteral("417"), zk::ZkTime{2024, 3, 5, 7, 58, 12}, 1, 0});
    sim.addPunch(Punch{QStringLiteral("417"), zk::ZkTime{2024, 3, 5, 7, 58, 40}, 1, 0}); // repeat in the minute
    sim.addPunch(Punch{QStringLiteral("417"), zk::ZkTime{2024, 3, 5, 6, 59, 0}, 1, 0});  // before the ignore time
    sim.addPunch(Punch{QStringLiteral("123"), zk::ZkTime{2024, 3, 5, 8, 0, 0}, 1, 1});   // unknown badge

    TFullAutoPullForm monitor;
    PrepareMonitor(monitor);
    monitor.show();
    QSignalSpy ended(&monitor, &TFullAutoPullForm::cycleEnded);
    ASSERT_TRUE(monitor.RunPollCycle());
    ASSERT_TRUE(WaitForCycle(monitor, ended));
    ASSERT_EQ(monitor.List().Count(), 2) << boxes.join(u'|').toStdString();
    EXPECT_EQ(monitor.Grid()->item(0, 2)->text(), QStringLiteral("Salma"));
    EXPECT_EQ(monitor.Grid()->item(0, 4)->text(), QStringLiteral("07:58"));
    // An unknown badge still gets a row. Having no employee id, it shows its own number, 123, in
    // the first column.
    EXPECT_EQ(monitor.Grid()->item(1, 2)->text(), QStringLiteral("New Employee"));
    EXPECT_EQ(monitor.Grid()->item(1, 0)->text(), QStringLiteral("123"));
    // Two punches in one minute are one record of the file.
    EXPECT_EQ(monitor.ProcessedCount(), 3);
    // All the punches are of 5 March 2024, so one day is counted.
    EXPECT_EQ(monitor.DaysCount(), 1);
    EXPECT_EQ(monitor.ErrorsCount(), 0);
    // The photo follows the current cell, so selecting Salma's row has to bring up the red picture
    // stored with her.
    monitor.Grid()->setCurrentCell(0, 0);
    ASSERT_FALSE(monitor.PersonPicture()->pixmap().isNull());
    EXPECT_EQ(monitor.PersonPicture()->pixmap().toImage().pixelColor(10, 10), QColor(Qt::red));

    // A second cycle reads the same log again: nothing new appears or counts.
    ASSERT_TRUE(monitor.RunPollCycle());
    ASSERT_TRUE(WaitForCycle(monitor, ended, 2));
    EXPECT_EQ(monitor.List().Count(), 2);
    EXPECT_EQ(monitor.ProcessedCount(), 3);
    EXPECT_EQ(monitor.DaysCount(), 1);

    // The badge lookup is a value, never statement text.
    EXPECT_FALSE(monitor.FindEmployee(QStringLiteral("1' OR '1'='1")).found);
    EXPECT_TRUE(monitor.FindEmployee(QStringLiteral("00417")).found);

    // Search and filter on the picked columns.
    ASSERT_TRUE(monitor.SearchTable(QString(), QStringLiteral("Salma")));
    EXPECT_EQ(monitor.SearchGrid()->rowCount(), 1);
    // The search succeeds and finds nobody, as the quotes are part of the name looked for. Taken
    // as statement text, the same words would match every row.
    ASSERT_TRUE(monitor.SearchTable(QString(), QStringLiteral("x' or '1'='1")));
    EXPECT_EQ(monitor.SearchGrid()->rowCount(), 0);
    // Filtering hides rows and does not remove them: id 17 leaves Salma's row visible and hides
    // the one with 123.
    monitor.Filter(QStringLiteral("17"), QString());
    EXPECT_FALSE(monitor.Grid()->isRowHidden(0));
    EXPECT_TRUE(monitor.Grid()->isRowHidden(1));

    // Each read its own file; KeepTransFile on keeps them.
    EXPECT_EQ(QDir(TransFolder()).entryList(QDir::Files).size(), 2);
}

// In this table Photo_1 holds a 32 character key returned by DocCheckIn, not the picture. The
// monitor has to fetch the picture from the server when a row is selected.
TEST_F(MonitorEndToEnd, StoredPhotosAreFetchedByTheRowsAutoNo)
{
    ASSERT_TRUE(MethodAdminClient().CreateTableSchema(
        QStringLiteral("Staff"),
        prismara::testing::FieldList(prismara::testing::WithSystemFields({{"Name", 0, 50, false, 0}, {"Badge", 0, 15, false, 0},
                                    {"Photo_1", 0, 2048, false, 0, true}})),
        nullptr, CurrentUser.User_id))
        << MethodAdminClient().ErrorMessage().toStdString();
    // The first argument is the AutoNo of the row the picture belongs to. It has to match the
    // AutoNo inserted below: 15 with green for Ali, 16 with blue for Sara.
    const QString green = MethodAdminClient().DocCheckIn(15, CurrentUser.User_id, QStringLiteral("Staff"), QStringLiteral("Photo_1"),
                                                         rpc::BytesStream(PhotoBytes(Qt::green)), nullptr, QString());
    const QString blue = MethodAdminClient().DocCheckIn(16, CurrentUser.User_id, QStringLiteral("Staff"), QStringLiteral("Photo_1"),
                                                        rpc::BytesStream(PhotoBytes(Qt::blue)), nullptr, QString());
    // Stops the test here if the check-in gave no proper key, before the key is put into the
    // insert.
    ASSERT_EQ(green.size(), 32);
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral("Insert Into Staff (AutoNo, Name, Badge, Photo_1) Values (15, 'Ali', '00417', '%1')").arg(green)));
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral("Insert Into Staff (AutoNo, Name, Badge, Photo_1) Values (16, 'Sara', '00418', '%1')").arg(blue)));

    TFullAutoPullForm monitor;
    // PrepareMonitor is not used, as it would pick Employees. No terminal is read in this test, so
    // the reader's waits do not matter.
    ASSERT_TRUE(monitor.SetTable(QStringLiteral("Staff"))) << boxes.join(u'|').toStdString();
    ASSERT_TRUE(monitor.ChooseColumns(QStringLiteral("AutoNo"), QStringLiteral("Name"), QStringLiteral("Photo_1"),
                                      QStringLiteral("Badge")));
    // The file is written by hand and given straight to ProcessTransFile, which needs neither a
    // terminal nor a poll.
    const QString file = TransFolder() + QStringLiteral("staff.Tmp");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The third field is the minute of the day, so 500 is 08:20 and 501 is 08:21. Sara's badge 418
    // comes first, which is why row 0 has to show blue and row 1 green. The last field names the
    // terminal's own photo; on the second line it is a path that leads out of the folder.
    f.write("20240305,418,500,0,1,\r\n20240305,417,501,0,1,../../etc/passwd\r\n");
    // Closing writes out what is still buffered, so it has to come before the file is processed.
    f.close();
    monitor.ProcessTransFile(file, false, 1);
    ASSERT_EQ(monitor.List().Count(), 2);
    monitor.Grid()->setCurrentCell(0, 0);
    ASSERT_FALSE(monitor.PersonPicture()->pixmap().isNull());
    EXPECT_EQ(monitor.PersonPicture()->pixmap().toImage().pixelColor(10, 10), QColor(Qt::blue));
    monitor.Grid()->setCurrentCell(1, 0);
    ASSERT_FALSE(monitor.PersonPicture()->pixmap().isNull());
    EXPECT_EQ(monitor.PersonPicture()->pixmap().toImage().pixelColor(10, 10), QColor(Qt::green));
    EXPECT_TRUE(monitor.TerminalPicture()->pixmap().isNull()); // not a plain file name
    // Each stored photo was fetched once and is kept as BMP; the fetched
    // file itself is gone.
    EXPECT_EQ(QDir(TempFolder()).entryList({QStringLiteral("*.bmp")}, QDir::Files).size(), 2);
    EXPECT_TRUE(QDir(TempFolder()).entryList({QStringLiteral("*.gif")}, QDir::Files).isEmpty());
}

TEST_F(MonitorEndToEnd, TransactionFilesGoWhenNotKeptAndBadLinesAreCounted)
{
    RegisterTerminal(sim.port());
    // Set after SetUp, which puts the settings back to their defaults.
    GeneralSetup.KeepTransFile = false;
    // No employee is added in this test, yet the punch of the unknown badge 5 is listed and gives
    // the count of 1 below.
    sim.addPunch(Punch{QStringLiteral("5"), zk::ZkTime{2024, 3, 5, 9, 0, 0}, 1, 0});
    TFullAutoPullForm monitor;
    PrepareMonitor(monitor);
    QSignalSpy ended(&monitor, &TFullAutoPullForm::cycleEnded);
    ASSERT_TRUE(monitor.RunPollCycle());
    ASSERT_TRUE(WaitForCycle(monitor, ended));
    EXPECT_EQ(monitor.List().Count(), 1);
    EXPECT_TRUE(QDir(TransFolder()).entryList(QDir::Files).isEmpty());

    const QString bad = TransFolder() + QStringLiteral("bad.Tmp");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line has a badge that is no number and the second is no record at all. The third
    // is good, badge 77 at minute 600 or 10:00, and takes the list from one row to two.
    f.write("20240305,x,1,0,1,\r\nnonsense\r\n20240305,77,600,0,1,\r\n");
    f.close();
    const TMonitorCounters c = monitor.ProcessTransFile(bad, false, 1);
    // The returned counters cover this file alone, while ErrorsCount runs on over the monitor's
    // life. Both are 2 because the poll before had no errors.
    EXPECT_EQ(c.errors, 2);
    EXPECT_EQ(monitor.ErrorsCount(), 2);
    EXPECT_EQ(monitor.List().Count(), 2);
    // The bar went a step per line of this file, bad lines included.
    EXPECT_EQ(monitor.ProgressBar()->maximum(), 3);
    EXPECT_EQ(monitor.ProgressBar()->value(), 3);
    // The bar's range comes from the file's three lines, and this setting is left at 100.
    EXPECT_EQ(GeneralSetup.GRowCount, 100);
}

// One cycle reads two terminals, of which the second fails. The punches of the first must be
// listed all the same, whether files are kept or not.
TEST_F(MonitorEndToEnd, EachTerminalOfACycleKeepsItsOwnFileUntilItsPunchesAreTaken)
{
    AddEmployee(17, QStringLiteral("Salma"), QStringLiteral("00417"), PhotoBytes(Qt::red));
    RegisterTerminal(sim.port());
    RegisterMissingProgramTerminal();
    sim.addUser(QStringLiteral("417"), QStringLiteral("Salma"));
    sim.addPunch(Punch{QStringLiteral("417"), zk::ZkTime{2024, 3, 5, 7, 58, 12}, 1, 0});
    // An entry at 07:58 and an exit at 16:02 are different punches, so both the list and the
    // processed count come to 2.
    sim.addPunch(Punch{QStringLiteral("417"), zk::ZkTime{2024, 3, 5, 16, 2, 0}, 1, 1});
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        // The first pass keeps its file, which would spoil the file count of the second; each pass
        // therefore starts with an empty folder.
        for (const QString& f : QDir(TransFolder()).entryList(QDir::Files))
            QFile::remove(TransFolder() + f);
        GeneralSetup.KeepTransFile = keep;
        // A new monitor starts with an empty list and zero counters. With the one from the first
        // pass, the same punches would be repeats and count nothing.
        TFullAutoPullForm monitor;
        PrepareMonitor(monitor);
        QSignalSpy ended(&monitor, &TFullAutoPullForm::cycleEnded);
        ASSERT_TRUE(monitor.RunPollCycle());
        ASSERT_TRUE(WaitForCycle(monitor, ended));
        EXPECT_EQ(monitor.List().Count(), 2) << boxes.join(u'|').toStdString();
        EXPECT_EQ(monitor.ProcessedCount(), 2);
        // The ZK file stays when kept, goes when not; no empty file is left.
        const QFileInfoList left = QDir(TransFolder()).entryInfoList(QDir::Files);
        EXPECT_EQ(left.size(), keep ? 1 : 0);
        for (const QFileInfo& f : left)
            EXPECT_GT(f.size(), 0) << f.fileName().toStdString();
    }
}

// Covers three ways of ending: Close on an idle monitor, Close while polling, and Stop while a
// terminal is being read. The unanswered connect keeps the reader busy long enough for the last
// two.
TEST_F(MonitorEndToEnd, CloseWhilePollingStopsCleanly)
{
    RegisterTerminal(sim.port());
    sim.failNext(zksim::Fault::NoReply, zk::CMD_CONNECT); // the read waits for its time limit
    // Each call opens a monitor of its own; Stop acts on the newest.
    QPointer<TFullAutoPullForm> first = ShowAttendanceMonitor();
    // A QPointer turns null when its window is deleted, so the test can watch a window go without
    // touching freed memory.
    QPointer<TFullAutoPullForm> monitor = ShowAttendanceMonitor();
    ASSERT_TRUE(first && monitor);
    EXPECT_NE(first.data(), monitor.data());
    first->CloseButton()->click();  // not polling: it closes
    // The window is deleted through the event loop and not inside the click, so events are run for
    // up to a second.
    for (int i = 0; i < 100 && first; ++i)
        QTest::qWait(10);
    EXPECT_TRUE(first.isNull());
    PrepareMonitor(*monitor);
    monitor->SetIntervals(0, 60000);
    monitor->ToggleButton()->click();
    // Waits until the read is really under way. Stopping earlier would only test an idle poller.
    for (int i = 0; i < 100 && !monitor->Poller().IsBusy(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(monitor->Poller().IsBusy());
    // Close does nothing while polling is on.
    monitor->CloseButton()->click();
    // Gives a close that was wrongly accepted time to take effect before the checks.
    QTest::qWait(50);
    ASSERT_FALSE(monitor.isNull());
    EXPECT_TRUE(monitor->Polling());
    EXPECT_TRUE(monitor->isVisible());
    // Polling ends at once, but the window has to outlive the read in progress. The two checks
    // that follow run no events in between, so they see the state right after the call.
    StopAttendanceMonitor();
    EXPECT_FALSE(monitor.isNull()); // goes when the terminal being read is done
    EXPECT_FALSE(monitor->Polling());
    // Allows up to five seconds for the unanswered read to reach its limit and the window to be
    // deleted.
    for (int i = 0; i < 100 && monitor; ++i)
        QTest::qWait(50);
    EXPECT_TRUE(monitor.isNull());
}

// A terminal that cannot be read shows its reason in its own row and does not keep the cycle from
// ending or the other terminal from being read.
TEST_F(MonitorEndToEnd, EachTerminalShowsHowItsReadWentAndSwitchingOnRereadsTheList)
{
    RegisterTerminal(sim.port());
    // The setup says at once that a kind needs a library this platform lacks.
    {
        // The row added in this block is never saved, so it does not count among the monitor's
        // terminals later.
        TSetupClock setup;
        ASSERT_TRUE(setup.Open());
        // A child widget counts as visible only when its window is shown, so without this the
        // check of the note would fail.
        setup.show();
        setup.AddRow();
        setup.KindList()->setCurrentIndex(setup.KindList()->findData(2)); // HandPunch
        EXPECT_TRUE(setup.KindNote()->isVisible());
        EXPECT_EQ(setup.KindNote()->text(), QStringLiteral("HandPunch terminals are not available on this platform"));
        setup.KindList()->setCurrentIndex(setup.KindList()->findData(6)); // ZKEM
        EXPECT_FALSE(setup.KindNote()->isVisible());
    }
    // Stored directly with kind 2, the HandPunch kind chosen above, and with number 2, as the
    // setup window gave number 1 to the first terminal.
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral("Insert Into Clocks (Clock_ID, Clock_Name, Clock_Type, Connection_Type, Settings) "
                                             "Values (2, 'Gate hand', 2, 0, '')")));
    sim.addPunch(Punch{QStringLiteral("5"), zk::ZkTime{2024, 3, 5, 9, 0, 0}, 1, 0});
    TFullAutoPullForm monitor;
    PrepareMonitor(monitor);
    monitor.show();
    monitor.SetIntervals(0, 60000);
    QSignalSpy ended(&monitor, &TFullAutoPullForm::cycleEnded);
    monitor.ToggleButton()->click();
    ASSERT_TRUE(WaitForCycle(monitor, ended));
    // The same grid is used again after polling is switched off and on; its rows change but the
    // widget stays.
    QTableWidget* terminals = monitor.TerminalGrid();
    ASSERT_EQ(terminals->rowCount(), 2);
    EXPECT_EQ(terminals->item(0, 0)->text(), QStringLiteral("Clock1"));
    // Only the start is compared, so the test does not depend on what follows the word.
    EXPECT_TRUE(terminals->item(0, 1)->text().startsWith(QStringLiteral("Read "))) << terminals->item(0, 1)->text().toStdString();
    EXPECT_EQ(terminals->item(1, 0)->text(), QStringLiteral("Gate hand"));
    EXPECT_EQ(terminals->item(1, 1)->text(), QStringLiteral("HandPunch terminals are not available on this platform"));

    // Off, the terminal deleted, on: it is no longer read.
    monitor.ToggleButton()->click();
    EXPECT_FALSE(monitor.Polling());
    // Deleted on the server while polling is off, so the monitor can learn of it only by reading
    // the list of terminals again when switched on.
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral("Delete From Clocks Where Clock_ID = 2")));
    monitor.ToggleButton()->click();
    ASSERT_TRUE(WaitForCycle(monitor, ended, 2));
    ASSERT_EQ(terminals->rowCount(), 1);
    EXPECT_EQ(terminals->item(0, 0)->text(), QStringLiteral("Clock1"));
    monitor.ToggleButton()->click();
}

// Pictures of the setup and of the monitor with punches and photos, in
// English and Arabic, when PRISMARA_SHOT_DIR names a folder
// (scripts/screenshots-monitor.sh).
class MonitorScreens : public MonitorEndToEnd {
protected:
    // The folder is checked first, so a skipped run starts no server.
    void SetUp() override
    {
        shots = qEnvironmentVariable("PRISMARA_SHOT_DIR");
        if (shots.isEmpty())
            GTEST_SKIP() << "PRISMARA_SHOT_DIR is not set";
        QDir().mkpath(shots);
        MonitorEndToEnd::SetUp();
    }
    // This runs after a skip too. The base part is called only if its SetUp was reached, which a
    // folder name in shots tells. The layout direction belongs to the whole application and is put
    // back for later tests.
    void TearDown() override
    {
        QApplication::setLayoutDirection(Qt::LeftToRight);
        if (!shots.isEmpty())
            MonitorEndToEnd::TearDown();
    }
    // Shows the window and runs events for 400 ms, so that it is laid out and painted before it is
    // grabbed.
    void shoot(QWidget& w, const QString& name)
    {
        w.show();
        w.raise();
        QTest::qWait(400);
        EXPECT_TRUE(w.grab().save(shots + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
    }
    // Takes both pictures in the layout direction the caller has set; lang only goes into the file
    // names. The monitor is new in each call, so the punches read in the first language are listed
    // again in the second.
    void windows(const QString& lang)
    {
        {
            TSetupClock setup;
            ASSERT_TRUE(setup.Open());
            setup.SelectRow(1);
            shoot(setup, QStringLiteral("setup-clocks-") + lang);
        }
        TFullAutoPullForm monitor;
        PrepareMonitor(monitor);
        QSignalSpy ended(&monitor, &TFullAutoPullForm::cycleEnded);
        ASSERT_TRUE(monitor.RunPollCycle());
        ASSERT_TRUE(WaitForCycle(monitor, ended));
        // The language in the name keeps the two passes from writing the same file.
        const QString extra = TransFolder() + QStringLiteral("camera-%1.Tmp").arg(lang);
        QFile f(extra);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Minute 500 is 08:20. The record names cam01 without an ending, and the test has saved
        // that picture as cam01.jpg in the photo folder.
        f.write("20240305,00418,500,0,1,cam01\r\n");
        f.close();
        monitor.ProcessTransFile(extra, false, 1);
        // The record just processed is the last row; selecting it brings the employee's photo and
        // the camera picture into the shot.
        monitor.Grid()->setCurrentCell(monitor.Grid()->rowCount() - 1, 0);
        monitor.SearchTable(QString(), QString());
        shoot(monitor, QStringLiteral("attendance-monitor-") + lang);
    }
    QString shots;
};

TEST_F(MonitorScreens, EnglishAndArabic)
{
    AddEmployee(17, QStringLiteral("Salma Haddad"), QStringLiteral("00417"), PhotoBytes(QColor(200, 60, 60)));
    // The Arabic name puts right-to-left text into the pictures of both languages.
    AddEmployee(18, QStringLiteral("عمر الفاسي"), QStringLiteral("00418"), PhotoBytes(QColor(60, 90, 200)));
    RegisterTerminal(sim.port());
    QImage camera(120, 90, QImage::Format_RGB32);
    camera.fill(QColor(40, 160, 90));
    ASSERT_TRUE(camera.save(PhotoFolder() + QStringLiteral("cam01.jpg")));
    sim.addPunch(Punch{QStringLiteral("417"), zk::ZkTime{2024, 3, 5, 7, 58, 12}, 1, 0});
    sim.addPunch(Punch{QStringLiteral("418"), zk::ZkTime{2024, 3, 5, 8, 3, 0}, 1, 0});
    // No employee has this badge, so the pictures also show a "New Employee" row.
    sim.addPunch(Punch{QStringLiteral("123"), zk::ZkTime{2024, 3, 5, 8, 10, 0}, 1, 0});
    sim.addPunch(Punch{QStringLiteral("417"), zk::ZkTime{2024, 3, 5, 17, 2, 0}, 1, 1});
    // A kind this platform cannot read, as the setup and the monitor show it.
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral("Insert Into Clocks (Clock_ID, Clock_Name, Clock_Type, Connection_Type, Settings) "
                                             "Values (2, 'Gate hand', 2, 0, '')")));
    // The direction is set before the windows are built, so they are laid out in it from the
    // start.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    windows(QStringLiteral("en"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    windows(QStringLiteral("ar"));
}

} // namespace
