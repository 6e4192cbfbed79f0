// The program options dialog against the real server, driven through its
// controls: typed values and what the INI file and the shared settings then
// hold, refusals that leave both byte for byte as they were, the print
// password set through the server and never readable by a client, and the
// scanner list from SANE's test backend.
#include "SecurityTestSupport.h"

#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "client/session/RemoteData.h"
#include "client/session/ServerProxies.h"
#include "client/session/options/SetupOptions.h"
#include "common/wire/WireText.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/core/UserInfo.h"
#include "platform/dataset/ClientDataSet.h"
#include "tests/support/SaneTestBackend.h"
#include "tests/support/server/SqliteFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace prismara::testing {
namespace {

// Every row of a query on the server's file, as text.
QString QueryText(const QString& databaseFile, const QString& sql)
{
    // The connection is named, so it stays apart from the default one. A file that does not open
    // and a statement that fails both give empty text, just as a query without rows does.
    const QString name = QStringLiteral("options-test-query");
    QString text;
    {
        // The inner block ends the life of the query and the connection object before
        // removeDatabase is called; Qt warns of a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databaseFile);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql))
                while (q.next()) {
                    // Each value is followed by a bar and each row by a line break: one row with
                    // the value 10 becomes "10|" and a break. The readers below cut at the first
                    // bar.
                    for (int i = 0; i < q.record().count(); ++i)
                        text += q.value(i).toString() + u'|';
                    text += u'\n';
                }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return text;
}

// The whole INI file for before and after comparisons. A file that does not exist reads as empty
// text, so the comparison also notices one being created.
QString IniText()
{
    QFile file(IniFileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString Ini(const char* key)
{
    return ReadIniSetting(QStringLiteral("GenSetting"), QLatin1String(key), QStringLiteral("<none>")).toString();
}

// Fixture for the dialog: an operator logged in as Admin with the shared settings loaded, and
// readers for what the database and the INI file hold afterwards.
class OptionsDialog : public RealServerTest {
protected:
    // Runs once, before the first test of the suite, so the scanner backend is chosen before any
    // dialog lists devices.
    static void SetUpTestSuite() { UseSaneTestBackend(); }
    void SetUp() override
    {
        RealServerTest::SetUp();
        // A failed ASSERT in the base set-up returns from that function alone, so it has to be
        // looked for here before logging in to a server that may not be running.
        if (HasFatalFailure())
            return;
        QApplication::setLayoutDirection(Qt::LeftToRight);
        ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
        LoadGeneralSettings(0, 0);
        ASSERT_TRUE(GeneralSettingsLoaded());
    }
    void TearDown() override
    {
        // Runs after a failed test too, so a direction changed by the screenshots does not reach
        // the next test.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        RealServerTest::TearDown();
    }

    // Reads the settings afresh before building the dialog, so it opens on what the server holds
    // now, including the previous save. It is shown without a modal loop, which lets the test type
    // and call OkClick itself; the caller owns it.
    std::unique_ptr<TSetupOptions> open()
    {
        LoadGeneralSettings(0, 0);
        auto dialog = std::make_unique<TSetupOptions>();
        dialog->show();
        return dialog;
    }
    template <class W>
    static W* control(TSetupOptions& d, const char* name)
    {
        W* w = d.findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The stored text of one shared setting, from the row for department 0 and user 0. The part
    // before the first bar is the value; a row that does not exist gives empty text.
    QString setting(int id)
    {
        return QueryText(dbFile(), QStringLiteral("SELECT Setting_value FROM Settings WHERE Setting_id = %1 AND "
                                                  "Dept_ID = 0 AND User_ID = 0")
                                       .arg(id))
            .section(u'|', 0, 0);
    }
    // Every column of every row in a fixed order, so two snapshots are equal only when nothing in
    // the table changed.
    QString allSettings() { return QueryText(dbFile(), QStringLiteral("SELECT * FROM Settings ORDER BY 1, 2, 3")); }
    // What the server keeps for the print password, read from its own table and not from Settings.
    // Empty as long as none was set.
    QString storedHash()
    {
        return QueryText(dbFile(), QStringLiteral("SELECT Secret_value FROM Server_Secrets WHERE Secret_id = 138"))
            .section(u'|', 0, 0);
    }
};

using Typing = std::function<void(TSetupOptions&)>;

// One set of typed values that is accepted, with the texts expected afterwards. Rows and keys not
// listed are not checked.
struct StoredCase {
    const char* what;
    Typing type;
    std::vector<std::pair<int, const char*>> settings;   // Settings row -> stored text
    std::vector<std::pair<const char*, const char*>> ini;  // GenSetting key -> stored text
};

// One set of typed values that is refused: message is the text of the single box expected, and
// page is the tab the dialog must be showing then.
struct RefusedCase {
    const char* what;
    Typing type;
    const char* message;
    OptionsPage page;
};

// Finds a control by object name at any depth, whatever page it sits on. A wrong name or type
// gives null, and the tests use the result at once, so both must match the dialog's.
template <class W>
W* C(TSetupOptions& d, const char* name)
{
    return d.findChild<W*>(QLatin1String(name));
}

TEST_F(OptionsDialog, ANewWorkstationOpensWithTheDefaultPictureSettingsAndNoDevices)
{
    auto d = open();
    EXPECT_EQ(d->PC()->currentIndex(), 0);
    EXPECT_EQ(C<QLineEdit>(*d, "xW")->text(), QStringLiteral("800"));
    EXPECT_EQ(C<QLineEdit>(*d, "xH")->text(), QStringLiteral("600"));
    EXPECT_EQ(C<QComboBox>(*d, "lstImageType")->currentText(), QStringLiteral("GIF"));
    EXPECT_FALSE(C<QCheckBox>(*d, "chlbAllowresize")->isChecked());
    EXPECT_TRUE(C<QLineEdit>(*d, "xPrintPassword")->text().isEmpty());
    // The devices arrive after the dialog has opened. This keeps the event loop running until they
    // are listed, for at most 30 seconds; the lists below are meaningful only after that.
    QTRY_VERIFY_WITH_TIMEOUT(d->DevicesListed(), 30000);
    // An index of -1 is "none chosen": a device that was found must not be selected just because
    // it heads the list.
    EXPECT_EQ(C<QComboBox>(*d, "cbDefaultPrinter")->currentIndex(), -1);
    EXPECT_EQ(C<QComboBox>(*d, "cbCardPrinter")->currentIndex(), -1);
    EXPECT_EQ(C<QComboBox>(*d, "cbScanner")->currentIndex(), -1);
    // SANE's test backend offers its two devices.
    ASSERT_EQ(C<QComboBox>(*d, "cbScanner")->count(), 2);
    EXPECT_TRUE(C<QComboBox>(*d, "cbScanner")->itemText(1).contains(QStringLiteral("test:1")));
}

// The accepted cases run first and on one database, so each dialog opens with what the case before
// it stored. Several cases rely on this, and the order matters when adding one.
TEST_F(OptionsDialog, TypedValuesAreStoredCorrectedAndRefusedValuesWriteNothing)
{
    const StoredCase stored[] = {
        {"badge lengths above their limits", [](TSetupOptions& d) {
             // Both numbers are typed above their limits: 12 ends as 10 and 50 as 40, without a
             // message.
             C<QSpinBox>(d, "BadgeDigits")->setValue(12);
             C<QSpinBox>(d, "MaxBadgeDigits")->setValue(50);
         }, {{109, "10"}, {114, "40"}}, {}},
        {"a maximum below the length is raised", [](TSetupOptions& d) {
             // The length wins over the maximum: 8 with a maximum of 5 is stored as 8 and 8.
             C<QSpinBox>(d, "BadgeDigits")->setValue(8);
             C<QSpinBox>(d, "MaxBadgeDigits")->setValue(5);
         }, {{109, "8"}, {114, "8"}}, {}},
        {"overtime unit 0 and a negative rate", [](TSetupOptions& d) {
             // A unit of 0 and a rate of -2 both become 1, while the valid 1.5 beside them is kept
             // as typed.
             C<QSpinBox>(d, "OverTimeUnit")->setValue(0);
             C<QDoubleSpinBox>(d, "OverTimeScale")->setValue(-2);
             C<QDoubleSpinBox>(d, "HOverTimeScale")->setValue(1.5);
         }, {{129, "1"}, {130, "1"}, {131, "1.5"}}, {}},
        {"date format, print rules and clock options", [](TSetupOptions& d) {
             C<QComboBox>(d, "CmbDateFormat")->setCurrentText(QStringLiteral("yyyy/mm/dd"));
             C<QComboBox>(d, "cmbDateSep")->setCurrentText(QStringLiteral("."));
             C<QCheckBox>(d, "chPrintAdminPassword")->setChecked(true);
             C<QSpinBox>(d, "xmaxPrint_count")->setValue(3);
             C<QCheckBox>(d, "ChkIgnoreIn")->setChecked(true);
             C<QLineEdit>(d, "IgnoreTransbefTime")->setText(QStringLiteral("07:30"));
         }, {{118, "yyyy/mm/dd"}, {119, "."}, {136, "True"}, {137, "3"}, {111, "True"}, {112, "07:30"}}, {}},
        {"ignoring without a time stores no ignoring", [](TSetupOptions& d) {
             // The case before stored 07:30, so the time has to be cleared here. Without one the
             // tick itself is dropped and "False" is stored.
             C<QCheckBox>(d, "ChkIgnoreIn")->setChecked(true);
             C<QLineEdit>(d, "IgnoreTransbefTime")->clear();
         }, {{111, "False"}}, {}},
        {"autopoll with its days, time and margin", [](TSetupOptions& d) {
             C<QCheckBox>(d, "chkAutoPoll")->setChecked(true);
             // The days are stored as seven digits, one for each day from Day0 on: Day0 and Day3
             // give "1001000".
             C<QCheckBox>(d, "Day0")->setChecked(true);
             C<QCheckBox>(d, "Day3")->setChecked(true);
             C<QLineEdit>(d, "AutoPollTime")->setText(QStringLiteral("10:00"));
             C<QLineEdit>(d, "AutoPollTimeM")->setText(QStringLiteral("20"));
         }, {{122, "True"}, {123, "1001000"}, {124, "10:00"}, {125, "20"}}, {}},
        {"picture size and type", [](TSetupOptions& d) {
             C<QCheckBox>(d, "chlbAllowresize")->setChecked(true);
             C<QLineEdit>(d, "xW")->setText(QStringLiteral("1024"));
             C<QLineEdit>(d, "xH")->setText(QStringLiteral("768"));
             C<QComboBox>(d, "lstImageType")->setCurrentText(QStringLiteral("JPG"));
             // The blanks around the path are cut off before it is stored. No camera was chosen,
             // which is written as an empty name and index -1.
             C<QLineEdit>(d, "xCamraFile")->setText(QStringLiteral("  /usr/bin/cam  "));
         }, {}, {{"ImageWidth", "1024"}, {"ImageHeight", "768"}, {"ImageType", "JPG"},
                 {"ResizeImageBeforeSave", "True"}, {"CameraFileExe", "/usr/bin/cam"}, {"Camera", ""},
                 {"CameraIndex", "-1"}}},
        {"an empty side keeps 800 x 600", [](TSetupOptions& d) {
             // One empty side discards the other as well: the height of 480 is not kept. The case
             // before stored 1024 x 768, so 800 x 600 is written anew and is not left over.
             C<QLineEdit>(d, "xW")->clear();
             C<QLineEdit>(d, "xH")->setText(QStringLiteral("480"));
         }, {}, {{"ImageWidth", "800"}, {"ImageHeight", "600"}}},
    };
    for (const StoredCase& c : stored) {
        SCOPED_TRACE(c.what);
        auto d = open();
        c.type(*d);
        d->OkClick();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_TRUE(takeBoxes().isEmpty());
        for (const auto& [id, text] : c.settings)
            EXPECT_EQ(setting(id), QString::fromUtf8(text)) << id;
        for (const auto& [key, text] : c.ini)
            EXPECT_EQ(Ini(key), QString::fromUtf8(text)) << key;
    }

    const RefusedCase refused[] = {
        {"autopoll without a day", [](TSetupOptions& d) {
             C<QCheckBox>(d, "chkAutoPoll")->setChecked(true);
             // Clears Day0 to Day6 in turn, because the accepted autopoll case left two of them
             // ticked in the stored settings.
             for (int i = 0; i < 7; ++i)
                 C<QCheckBox>(d, QStringLiteral("Day%1").arg(i).toLatin1().constData())->setChecked(false);
         }, "please choose at least one day", OptionsPage::AutoPoll},
        {"autopoll at midnight", [](TSetupOptions& d) {
             // A day is ticked so that the check for days passes and the time is what gets
             // refused.
             C<QCheckBox>(d, "chkAutoPoll")->setChecked(true);
             C<QCheckBox>(d, "Day1")->setChecked(true);
             C<QLineEdit>(d, "AutoPollTime")->setText(QStringLiteral("00:00"));
         }, "Invalid autopoll applying time", OptionsPage::AutoPoll},
        {"autopoll margin 0", [](TSetupOptions& d) {
             C<QCheckBox>(d, "chkAutoPoll")->setChecked(true);
             C<QCheckBox>(d, "Day1")->setChecked(true);
             // A valid time, so that the margin of 0 is the one thing wrong.
             C<QLineEdit>(d, "AutoPollTime")->setText(QStringLiteral("09:00"));
             C<QLineEdit>(d, "AutoPollTimeM")->setText(QStringLiteral("0"));
         }, "Invalid margine value", OptionsPage::AutoPoll},
        {"an hour past 23", [](TSetupOptions& d) {
             C<QCheckBox>(d, "ChkIgnoreIn")->setChecked(true);
             C<QLineEdit>(d, "IgnoreTransbefTime")->setText(QStringLiteral("25:10"));
         }, "Invalid time (00:00 - 23:59)", OptionsPage::Clock},
        {"a zero picture width", [](TSetupOptions& d) {
             C<QLineEdit>(d, "xW")->setText(QStringLiteral("0"));
             // The width belongs to the INI file and the badge length to the shared settings. The
             // length stored by now is 8, so a save that wrote one part before checking the other
             // would show.
             C<QSpinBox>(d, "BadgeDigits")->setValue(3);  // changed too, and not stored
         }, "The picture size must be between 1 and 10000", OptionsPage::Devices},
    };
    // Both stores are captured before the dialog opens and compared afterwards. The dialog has to
    // stay open on the page at fault, with exactly one message shown.
    for (const RefusedCase& c : refused) {
        SCOPED_TRACE(c.what);
        const QString iniBefore = IniText();
        const QString settingsBefore = allSettings();
        auto d = open();
        c.type(*d);
        d->OkClick();
        EXPECT_TRUE(d->isVisible());
        EXPECT_NE(d->result(), QDialog::Accepted);
        EXPECT_EQ(takeBoxes(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(d->PC()->currentIndex(), int(c.page));
        EXPECT_EQ(IniText(), iniBefore);
        EXPECT_EQ(allSettings(), settingsBefore);
    }
}

TEST_F(OptionsDialog, ThePrintPasswordIsSetOnTheServerAndOnlyTheNewTextPasses)
{
    // The server looks the printed card up by table name and record number, so a small Cards table
    // with one record is set up and entered in Table_List.
    ExecSql(dbFile(), QStringLiteral("CREATE TABLE Cards (AutoNo integer NOT NULL PRIMARY KEY, Name varchar(50), "
                                     "Exp_date integer, Print_count integer)"));
    ExecSql(dbFile(), QStringLiteral("INSERT INTO Table_List (Table_id, Table_Name) VALUES (2, 'Cards')"));
    ExecSql(dbFile(), QStringLiteral("INSERT INTO Cards (AutoNo, Name, Exp_date, Print_count) VALUES (1, 'Sara', 0, 0)"));
    // Asks the server for its ruling on printing record 1 with the typed password. The answers
    // seen below are "1" for a match, "0" for a wrong text and "P" when nothing was typed.
    const auto verdict = [](const char* typed) {
        return MethodAdminClient().CheckCardPrint(QStringLiteral("Cards"), QStringLiteral("1"),
                                                  EncodeSqlText(QString::fromUtf8(typed)));
    };

    auto d = open();
    C<QCheckBox>(*d, "chPrintAdminPassword")->setChecked(true);
    C<QSpinBox>(*d, "xmaxPrint_count")->setValue(0);
    C<QLineEdit>(*d, "xPrintPassword")->setText(QStringLiteral("n3w-pass"));
    d->OkClick();
    ASSERT_EQ(d->result(), QDialog::Accepted) << takeBoxes().join(u'\n').toStdString();
    const QString hash = storedHash();
    // The prefix marks an Argon2id hash. The text itself must not occur in what is stored.
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(hash.contains(QStringLiteral("n3w-pass")));
    EXPECT_EQ(verdict("n3w-pass"), QStringLiteral("1"));
    // The password the operator logged in with does not pass for printing.
    EXPECT_EQ(verdict("123"), QStringLiteral("0"));
    EXPECT_EQ(verdict(""), QStringLiteral("P"));

    // Opened again the edit is empty, and leaving it so keeps the password.
    d = open();
    EXPECT_TRUE(C<QLineEdit>(*d, "xPrintPassword")->text().isEmpty());
    // Another setting is changed so that this save really writes something while the password edit
    // is left empty.
    C<QSpinBox>(*d, "GrowCount")->setValue(20);
    d->OkClick();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    // The very same hash, not merely one that fits: hashing again would use a new salt and give a
    // different text.
    EXPECT_EQ(storedHash(), hash);
    EXPECT_EQ(setting(121), QStringLiteral("20"));

    // Nothing a client reads holds it: not the shared settings, not SQL.
    EXPECT_FALSE(allSettings().contains(QStringLiteral("argon2")));
    dataset::ClientDataSet ds;
    OpenRemoteDataSet(ds, QStringLiteral("Probe"), QStringLiteral("select * from Server_Secrets"), true);
    // Either outcome will do, a query that is refused or one that returns no rows, as long as no
    // row reaches the client.
    EXPECT_FALSE(ds.isActive() && !ds.isEmpty());
    takeBoxes();
}

TEST_F(OptionsDialog, WithoutTheRightOnlyThisWorkstationsDevicesMayChange)
{
    // A group without features and a user in it, so the user has no rights of its own and none to
    // inherit from the group.
    ExecSql(dbFile(), QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                                     "VALUES (20, 0, 'Clerks', 0, 0)"));
    ExecSql(dbFile(), QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                                     "VALUES (21, 20, 'clerk', 0, 0)"));
    // Done before logging out, while the operator still has the right to set another user's
    // password.
    ASSERT_TRUE(UserSecurityClient().SetUserPassword(21, QString(), EncodeSqlText(QStringLiteral("pw"))));
    logout();
    ASSERT_TRUE(loginAs(QStringLiteral("clerk"), QStringLiteral("pw")));
    // Makes sure the premise holds: with the right to edit, the refusals below would prove
    // nothing.
    ASSERT_FALSE(CurrentUser.GEditPerm);

    auto d = open();
    // The image type is kept in this workstation's INI file and is accepted without the right.
    C<QComboBox>(*d, "lstImageType")->setCurrentText(QStringLiteral("BMP"));
    d->OkClick();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Ini("ImageType"), QStringLiteral("BMP"));

    // Taken after the permitted save, so BMP is the type that has to remain.
    const QString iniBefore = IniText();
    const QString settingsBefore = allSettings();
    // Each round mixes a permitted change with one that needs the right. The whole save must be
    // refused: storing JPG and rejecting the rest would change the INI text.
    for (const Typing& type : std::initializer_list<Typing>{
             [](TSetupOptions& o) { C<QLineEdit>(o, "xPrintPassword")->setText(QStringLiteral("mine")); },
             [](TSetupOptions& o) { C<QSpinBox>(o, "GrowCount")->setValue(7); }}) {
        d = open();
        C<QComboBox>(*d, "lstImageType")->setCurrentText(QStringLiteral("JPG"));
        type(*d);
        d->OkClick();
        EXPECT_NE(d->result(), QDialog::Accepted);
        const QStringList boxes = takeBoxes();
        EXPECT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
        EXPECT_EQ(IniText(), iniBefore);
        EXPECT_EQ(allSettings(), settingsBefore);
    }
    EXPECT_TRUE(storedHash().isEmpty());
}

TEST_F(OptionsDialog, ASaveTheServerRefusesIsShownAndNotTakenIntoUse)
{
    // Opened while the right still exists, so the dialog lets the change through and the refusal
    // has to come from the server.
    auto d = open();
    // The right goes on the server while the dialog is open.
    ExecSql(dbFile(), QStringLiteral("UPDATE secUsers SET Features = 0 WHERE User_name = 'Admin'"));
    const QString settingsBefore = allSettings();
    C<QSpinBox>(*d, "GrowCount")->setValue(9);
    d->OkClick();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_TRUE(d->isVisible());
    const QStringList boxes = takeBoxes();
    // Exactly one box, asserted before its text is read.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("Access denied"))) << boxes.first().toStdString();
    EXPECT_EQ(allSettings(), settingsBefore);
    // The value in use stays 31. The typed 9 must not be taken over before the server has accepted
    // it.
    EXPECT_EQ(GeneralSetup.GRowCount, 31);
}

TEST_F(OptionsDialog, TheScannerAndPrintersAreStoredByName)
{
    auto d = open();
    QTRY_VERIFY_WITH_TIMEOUT(d->DevicesListed(), 30000);
    // The second entry, which is the backend's device "test:1". Name, index and display text are
    // all stored, and the checks below read each of them.
    C<QComboBox>(*d, "cbScanner")->setCurrentIndex(1);
    d->OkClick();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Ini("ScannerName"), QStringLiteral("test:1"));
    EXPECT_EQ(Ini("ScannerIndex"), QStringLiteral("1"));
    EXPECT_TRUE(Ini("Scanner").contains(QStringLiteral("test:1")));

    // Stored under a name the list shows elsewhere, the name wins over the index.
    WriteIniSetting(QStringLiteral("GenSetting"), QStringLiteral("ScannerIndex"), 0);
    // The stored index now says 0 while the name says "test:1". Selecting entry 1 shows that the
    // name decides, which matters when the order of the devices changes.
    d = open();
    QTRY_VERIFY_WITH_TIMEOUT(d->DevicesListed(), 30000);
    EXPECT_EQ(C<QComboBox>(*d, "cbScanner")->currentIndex(), 1);
    // A printer that is gone keeps its stored name until one is chosen.
    WriteIniSetting(QStringLiteral("GenSetting"), QStringLiteral("DPrinter"), QStringLiteral("Gone printer"));
    // An index far beyond the list, to go with a name that is not in it.
    WriteIniSetting(QStringLiteral("GenSetting"), QStringLiteral("DPrinterIndex"), 99);
    d = open();
    QTRY_VERIFY_WITH_TIMEOUT(d->DevicesListed(), 30000);
    EXPECT_EQ(C<QComboBox>(*d, "cbDefaultPrinter")->currentIndex(), -1);
    // Saved without touching the printer. With nothing selected, both the name and the index must
    // stay as stored and not be replaced by an empty name and -1.
    d->OkClick();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Ini("DPrinter"), QStringLiteral("Gone printer"));
    EXPECT_EQ(Ini("DPrinterIndex"), QStringLiteral("99"));
}

TEST_F(OptionsDialog, OpensFromTheSecurityWindowAndNeverOnSettingsItCouldNotRead)
{
    // Set inside the handler, which shows that the dialog really opened; ShowOptions returning
    // proves nothing by itself.
    bool opened = false;
    OnNextDialog<TSetupOptions>([&](TSetupOptions& d) {
        opened = true;
        EXPECT_EQ(C<QSpinBox>(d, "GrowCount")->value(), 31);
        d.BtnCancel()->click();
    });
    ShowOptions();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(takeBoxes().isEmpty());

    // Without the server's settings there is nothing to offer.
    client::DM().CloseConnection();
    opened = false;
    // No dialog is expected this time, so a timer looks for one. Should it open after all, it is
    // cancelled from its own event loop, and the test fails instead of hanging.
    QTimer::singleShot(0, [&opened] {
        if (auto* d = qobject_cast<TSetupOptions*>(QApplication::activeModalWidget())) {
            opened = true;
            d->BtnCancel()->click();
        }
    });
    ShowOptions();
    // Gives the timer its turn when no dialog ran an event loop. It must fire before the test
    // ends, as it refers to the local flag.
    QTest::qWait(50);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(takeBoxes().contains(QStringLiteral("The settings could not be read from the server.")));
    // The settings loaded earlier do not count as loaded any more after the failed read.
    EXPECT_FALSE(GeneralSettingsLoaded());
}

// Pictures of every page in both languages for people to look at; runs only
// when PRISMARA_SHOT_DIR names a folder (scripts/screenshots-options.sh).
TEST_F(OptionsDialog, Screenshots)
{
    const QString folder = qEnvironmentVariable("PRISMARA_SHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PRISMARA_SHOT_DIR is not set";
    QDir().mkpath(folder);
    // File name parts in the order of the dialog's tabs; the loop below pairs them by index, so a
    // new page needs an entry here and a higher bound there.
    const char* pages[] = {"general", "clock", "badge", "autopoll", "devices", "menu"};
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("ar")}) {
        // Set before the dialog is built, so that it is laid out in the right direction from the
        // start. TearDown sets it back.
        QApplication::setLayoutDirection(lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        auto d = open();
        // Waits for the device lists, so the pictures of the devices page do not show them half
        // filled.
        QTRY_VERIFY_WITH_TIMEOUT(d->DevicesListed(), 30000);
        C<QCheckBox>(*d, "chPrintAdminPassword")->setChecked(true);
        C<QCheckBox>(*d, "chkAutoPoll")->setChecked(true);
        for (int i = 0; i < 6; ++i) {
            d->PC()->setCurrentIndex(i);
            // Lets pending layout and paint events run before the page is captured.
            QTest::qWait(200);
            EXPECT_TRUE(d->grab().save(folder + QStringLiteral("/options-%1-%2.png").arg(QLatin1String(pages[i]), lang)));
        }
        // Cancel drops the two ticks made for the pictures, so the second language starts from the
        // same stored settings.
        d->BtnCancel()->click();
    }
}

} // namespace
} // namespace prismara::testing
