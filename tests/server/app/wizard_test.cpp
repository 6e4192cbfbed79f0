// The first start's dialogs, offscreen: the wizard's pages and checks, the
// port dialog, the backup options and the dialog buttons' hot keys.
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/data/Tx11AdoConnection.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "server/app/BackupOptions.h"
#include "server/app/SettingPortDialog.h"
#include "server/app/TempSweeper.h"
#include "server/app/Tx60SpeedButton.h"
#include "server/creation/DatabaseCreation.h"
#include "server/wizard/ConnectionWizard.h"
#include "server/wizard/PostgresDiscovery.h"
#include "tests/server/app/ServerTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocalServer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::testing;

namespace {

// Gives each test an empty application folder and keeps message boxes off the screen. The
// presenter stores a box's text and answers Ok at once, so a refused step returns straight away
// and the test reads the reason from lastBox().
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        SetAppFolderForTesting(dir_.path());
        // The presenter is shared by the whole program and holds this fixture's pointer, so
        // TearDown has to remove it before the fixture goes.
        SetMessageBoxPresenterForTesting([this](TQ11FormMsg& box) {
            boxes_.append(box.text());
            return TQ11FormMsg::kResultOk;
        });
    }
    void TearDown() override
    {
        SetMessageBoxPresenterForTesting({});
        SetAppFolderForTesting({});
    }
    // Empty when no box was shown. An earlier box stays the last one until a new one comes, so a
    // check on this text proves a new box only when the text differs from the one before.
    QString lastBox() const { return boxes_.isEmpty() ? QString() : boxes_.last(); }

    QTemporaryDir dir_;
    QStringList boxes_;
};

TEST_F(DialogTest, FirstPageComparesTheTwoPasswords)
{
    TSelectNewConnectionForm w;
    EXPECT_EQ(w.xUserName->text(), QStringLiteral("Admin"));
    EXPECT_FALSE(w.btnPrev->isEnabled());
    w.xPassword->setText(QStringLiteral("abc"));
    w.xPassword2->setText(QStringLiteral("abd"));
    // "abc" against "abd" differs in the last letter only; the refusal leaves the wizard on its
    // first page.
    EXPECT_FALSE(w.GoNext());
    EXPECT_EQ(lastBox(), QStringLiteral("The two passwords differ."));
    EXPECT_EQ(w.CurrentPage(), TSelectNewConnectionForm::PageEngine);
    w.xPassword2->setText(QStringLiteral("abc"));
    EXPECT_TRUE(w.GoNext());
    // With no engine chosen the wizard takes the SQLite branch. That page is the last of its
    // branch, so Finish takes the place of Next.
    EXPECT_EQ(w.CurrentPage(), TSelectNewConnectionForm::PageSqlite);
    EXPECT_TRUE(w.btnFinish->isVisibleTo(&w));
    EXPECT_FALSE(w.btnNext->isVisibleTo(&w));
    EXPECT_EQ(w.Result().FirstUserPassword, QStringLiteral("abc"));
}

TEST_F(DialogTest, SqlitePageChecksThenCreates)
{
    TSelectNewConnectionForm w;
    // Both password fields are still blank here; two blank passwords count as equal, so the first
    // page lets the wizard on.
    ASSERT_TRUE(w.GoNext());
    struct Step {
        QString description, name, folder;
        QString box;
    };
    // The test never makes this folder, so finding Cards.db in it later also shows that Finish
    // creates a missing folder.
    const QString folder = dir_.path() + QStringLiteral("/Db");
    // Each step leaves one field blank and fills the other two, which ties each message to a
    // single field. All three are set on every round, so nothing carries over from the step
    // before.
    for (const Step& s : {Step{{}, QStringLiteral("Cards"), folder, QStringLiteral("Please Fill The Database Description.")},
                          Step{QStringLiteral("d"), {}, folder, QStringLiteral("Please Fill The Database Name.")},
                          Step{QStringLiteral("d"), QStringLiteral("Cards"), {}, QStringLiteral("Please Fill The Database Path.")}}) {
        w.xSqliteDescription->setText(s.description);
        w.xSqliteName->setText(s.name);
        w.xSqliteFolder->setText(s.folder);
        EXPECT_FALSE(w.Finish());
        EXPECT_EQ(lastBox(), s.box);
    }
    w.xSqliteDescription->setText(QStringLiteral("Main"));
    w.xSqliteName->setText(QStringLiteral("Cards"));
    w.xSqliteFolder->setText(folder);
    ASSERT_TRUE(w.Finish()) << lastBox().toStdString();
    EXPECT_EQ(w.Result().Name, QStringLiteral("Cards"));
    // The folder was typed without a slash at its end; the result carries one, so a file name can
    // be added to it directly.
    EXPECT_EQ(w.Result().DataPath, folder + u'/');
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Cards.db")));

    // The fields are unchanged and the file now exists, so a second Finish must refuse instead of
    // writing over the new database.
    EXPECT_FALSE(w.Finish());
    EXPECT_EQ(lastBox(), QStringLiteral("File Already Exists."));

    // Choosing the file just made gives its name and folder.
    w.rbSqliteChoose->setChecked(true);
    // A missing file is tried first: choosing needs a file that exists, while creating above needs
    // one that does not.
    w.xSqliteFile->setText(folder + QStringLiteral("/Missing.db"));
    EXPECT_FALSE(w.Finish());
    EXPECT_EQ(lastBox(), QStringLiteral("The Specified File doesn't Exist."));
    w.xSqliteFile->setText(folder + QStringLiteral("/Cards.db"));
    EXPECT_TRUE(w.Finish());
    // xSqliteFolder plays no part in this choice; the folder comes from the chosen file's path,
    // again with the slash at its end.
    EXPECT_EQ(w.Result().DataPath, folder + u'/');
}

TEST_F(DialogTest, NameFieldsDropCharactersOutsideTheNameRule)
{
    TSelectNewConnectionForm w;
    w.GoNext();
    w.xSqliteName->setFocus();
    // Characters go in one key press at a time, as typing does. Of this text * and é are dropped,
    // while plain letters, the digit, the underscore and the Arabic letters stay, so accented
    // Latin letters are outside the rule though Arabic ones are inside.
    for (const QChar c : QStringLiteral("Ab*é_1بطاقات")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w.xSqliteName, &press);
    }
    EXPECT_EQ(w.xSqliteName->text(), QStringLiteral("Ab_1بطاقات"));
}

TEST_F(DialogTest, ServerPageTestsTheLoginAndDatabasePageChecks)
{
    TSelectNewConnectionForm w;
    w.rbPostgres->setChecked(true);
    ASSERT_TRUE(w.GoNext());
    ASSERT_EQ(w.CurrentPage(), TSelectNewConnectionForm::PageServer);

    w.cbServer->setEditText({});
    EXPECT_FALSE(w.GoNext());
    EXPECT_EQ(lastBox(), QStringLiteral("Please Select SQL Server."));

    w.rbPasswordLogin->setChecked(true);
    // A login that can't succeed keeps the wizard on the server page, which is why the next GoNext
    // can try again from here with other values.
    w.cbServer->setEditText(QStringLiteral("127.0.0.1:%1").arg(FreeLoopbackPort()));
    w.xLogin->setText(QStringLiteral("nobody"));
    EXPECT_FALSE(w.GoNext());
    EXPECT_EQ(lastBox(), QStringLiteral("Invalid user name or password"));

    // Only the server and the login name change; the password login chosen above stays in force.
    const TMMConnectionSettings pg = PgLogin();
    w.cbServer->setEditText(pg.ServerName);
    w.xLogin->setText(pg.LoginName);
    ASSERT_TRUE(w.GoNext()) << lastBox().toStdString();
    ASSERT_EQ(w.CurrentPage(), TSelectNewConnectionForm::PageDatabase);
    EXPECT_FALSE(w.rbAttach->isEnabled());
    // A server typed by hand is remembered once its login has worked.
    EXPECT_TRUE(TypedPostgresServers().contains(pg.ServerName));

    w.xDescription->setText(QStringLiteral("d"));
    w.rbChoose->setChecked(true);
    // The name is checked for being blank before the server is asked whether such a database
    // exists, so the two refusals come in this order.
    EXPECT_FALSE(w.Finish());
    EXPECT_EQ(lastBox(), QStringLiteral("Please Specify the Database."));
    w.cbDatabases->setEditText(QStringLiteral("no_such_database_here"));
    EXPECT_FALSE(w.Finish());
    EXPECT_EQ(lastBox(), QStringLiteral("The Specified Database doesn't Exist."));

    w.rbMigrate->setChecked(true);
    w.xDescription->setText(QStringLiteral("d"));
    EXPECT_FALSE(w.Finish());
    EXPECT_EQ(lastBox(), QStringLiteral("Please Fill The Access Database Name."));

    // Going back is allowed although the last Finish on this page was refused.
    w.GoPrev();
    EXPECT_EQ(w.CurrentPage(), TSelectNewConnectionForm::PageServer);
}

TEST_F(DialogTest, LocalServersAreFoundByTheirSockets)
{
    QTemporaryDir sockets;
    QLocalServer cluster;
    // A listening local socket with PostgreSQL's file name stands for a running server, so no real
    // one is needed. The number after the last dot is the port, and the folder takes the place of
    // the host: the result is the folder, a colon and 5544.
    ASSERT_TRUE(cluster.listen(sockets.path() + QStringLiteral("/.s.PGSQL.5544")));
    // PostgreSQL keeps a lock file beside its socket. Its name starts the same way, so a search by
    // prefix alone would list the server twice or with a wrong port.
    QFile lock(sockets.path() + QStringLiteral("/.s.PGSQL.5544.lock"));
    lock.open(QIODevice::WriteOnly);
    EXPECT_EQ(ListLocalPostgresServers({sockets.path()}), QStringList{sockets.path() + QStringLiteral(":5544")});
}

TEST_F(DialogTest, PortDialogRefusesBlankPortsAndWritesBoth)
{
    TSettingPort dialog;
    // The application folder is empty, so these are the ports offered when no settings have been
    // saved.
    EXPECT_EQ(dialog.xTCP()->text(), QStringLiteral("2010"));
    EXPECT_EQ(dialog.xHTTP()->text(), QStringLiteral("8080"));
    dialog.xHTTP()->clear();
    dialog.btnOk()->click();
    EXPECT_EQ(lastBox(), QStringLiteral("Please enter port numbers."));
    // A refused Ok must leave the dialog unaccepted, so that the same dialog can be corrected and
    // confirmed below.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.xHTTP()->setText(QStringLiteral("8081"));
    dialog.btnOk()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The fallback is 0, so 2010 can only come from the file: the untouched default port is
    // written along with the changed one.
    EXPECT_EQ(ReadIniSetting(QStringLiteral("Port"), QStringLiteral("TCP"), 0).toInt(), 2010);
    EXPECT_EQ(ReadIniSetting(QStringLiteral("Port"), QStringLiteral("HTTP"), 0).toInt(), 8081);
}

TEST_F(DialogTest, HotKeysClickTheButtonBeforeTheFocusedEditSeesThem)
{
    // A QDialog closes itself on Escape. That makes its staying visible below a real check that
    // the key was used up by the button.
    QDialog form;
    auto* edit = new QLineEdit(&form);
    auto* ok = new Tx60SpeedButton(&form);
    ok->SetHotKey(QKeySequence(Qt::Key_Return));
    auto* cancel = new Tx60SpeedButton(&form);
    cancel->SetHotKey(QKeySequence(Qt::Key_Escape));
    int oks = 0, cancels = 0;
    QObject::connect(ok, &QToolButton::clicked, [&] { ++oks; });
    QObject::connect(cancel, &QToolButton::clicked, [&] { ++cancels; });
    form.show();
    edit->setFocus();
    // The key is sent to the edit, not to the button, so the button must catch it on its way to
    // another widget.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(form.isVisible());  // Escape went no further than the button
    EXPECT_EQ(ok->toolTip(), QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText));

    // A disabled button no longer answers to its key, so the count stays at 1 from the first
    // press.
    cancel->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    // Deleting the child also takes it off the form's list, so the form won't free it again. The
    // key press after it would reach a dead object if the hook were still in place.
    delete ok;  // a freed button's key hook goes with it
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST_F(DialogTest, SpeedButtonFollowsTheDirectionWhenBothCaptionsAreSet)
{
    Tx60SpeedButton b;
    // Both captions are given before any switch: the _a pair serves right to left and the _e pair
    // left to right. Each has its own font too, bold for _e only, so a change of direction has to
    // swap text and font together.
    b.SetCaption_a(QStringLiteral("موافق"));
    b.SetCaption_e(QStringLiteral("Ok"));
    EXPECT_EQ(b.text(), QStringLiteral("Ok"));
    EXPECT_TRUE(b.Font_e().bold());
    EXPECT_FALSE(b.Font_a().bold());
    b.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(b.text(), QStringLiteral("موافق"));
    EXPECT_FALSE(b.font().bold());
    b.setLayoutDirection(Qt::LeftToRight);
    EXPECT_TRUE(b.font().bold());
    // With only the _e caption set, the direction change has nothing to switch to, and that
    // caption has taken the place of the text set directly.
    Tx60SpeedButton designed;
    designed.setText(QStringLiteral("Designed"));
    designed.SetCaption_e(QStringLiteral("Ok"));
    designed.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(designed.text(), QStringLiteral("Ok"));  // no Arabic caption: no switch
}

TEST_F(DialogTest, BackupOptionsReadsDefaultsAndRefusesACountBelowOne)
{
    TMMConnectionSettings ds;
    ds.Engine = EngineSqliteFile;
    ds.Name = QStringLiteral("Opts");
    ds.DataPath = dir_.path() + u'/';
    ds.FirstGroupName = QStringLiteral("G");
    ds.FirstUserName = QStringLiteral("U");
    ds.FirstUserPassword = QStringLiteral("p");
    ds.CreateFirstUsers = true;
    // The dialog reads and writes its values through a connection, so a real SQLite database is
    // made first. The test never fills ConnectionString itself; it relies on this call to do so.
    ASSERT_TRUE(CreateAccessDatabase(ds));
    Tx11AdoConnection conn(ds.ConnectionString);
    conn.Open();
    {
        TBackupOptions options(conn);
        EXPECT_FALSE(options.DoBackup()->isChecked());
        EXPECT_EQ(options.BackupCount()->text(), QStringLiteral("1"));  // the first-run value
        EXPECT_FALSE(options.BackupPath()->isEnabled());
        options.DoBackup()->setChecked(true);
        // The path field follows the tick box at once, before anything is saved.
        EXPECT_TRUE(options.BackupPath()->isEnabled());
        // Zero is the nearest value below the allowed range, so this pins the lower bound at 1.
        options.BackupCount()->setText(QStringLiteral("0"));
        options.btnOk()->click();
        EXPECT_EQ(lastBox(), QStringLiteral("The backup count must be 1 or more."));
        EXPECT_NE(options.result(), QDialog::Accepted);
        options.BackupCount()->setText(QStringLiteral("7"));
        options.BackupPath()->setText(QStringLiteral("/srv/backups/"));
        options.btnOk()->click();
        EXPECT_EQ(options.result(), QDialog::Accepted);
    }
    // Read back from the database with a fallback of 10, which differs from 7, so a value that was
    // never saved would show. Row 5 holds the count and row 4 the path.
    EXPECT_EQ(conn.ReadSetting(5, 10).toInt(), 7);
    EXPECT_EQ(conn.ReadSetting(4, QString()).toString(), QStringLiteral("/srv/backups/"));
    EXPECT_EQ(WithTrailingDelimiter(QStringLiteral("/srv")), QStringLiteral("/srv/"));
    // A path that already ends in a slash gets no second one.
    EXPECT_EQ(WithTrailingDelimiter(QStringLiteral("/")), QStringLiteral("/"));
    conn.Close();
}

TEST_F(DialogTest, TempSweepSparesNewAndOpenFiles)
{
    const QString temp = dir_.path() + QStringLiteral("/Temp/");
    QDir().mkpath(temp + QStringLiteral("streams"));
    const auto make = [&](const QString& name, int ageSeconds) {
        QFile f(temp + name);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        f.close();
        // Opened a second time because the file time can be set only on an open file, and after
        // the writing is done, so that the write can't move the time forward again.
        f.open(QIODevice::ReadOnly);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    };
    // Four files, one for each case: old and unused, just made, old but held open, and old but
    // inside a sub-folder.
    make(QStringLiteral("old.tmp"), 120);
    make(QStringLiteral("new.tmp"), 0);
    make(QStringLiteral("open.tmp"), 120);
    make(QStringLiteral("streams/inner.tmp"), 120);
    // Kept open through the first sweep, so its age alone would allow the deletion and only its
    // being in use prevents it.
    QFile open(temp + QStringLiteral("open.tmp"));
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));

    // The result is the number of files deleted. Here that is old.tmp alone; the file in streams
    // stays although it is just as old.
    EXPECT_EQ(SweepTempFolder(temp, 50000), 1);
    EXPECT_FALSE(QFile::exists(temp + QStringLiteral("old.tmp")));
    EXPECT_TRUE(QFile::exists(temp + QStringLiteral("new.tmp")));
    EXPECT_TRUE(QFile::exists(temp + QStringLiteral("open.tmp")));
    EXPECT_TRUE(QFile::exists(temp + QStringLiteral("streams/inner.tmp")));
    open.close();
    // Once closed, open.tmp is the one file this sweep takes; new.tmp is still too young.
    EXPECT_EQ(SweepTempFolder(temp, 50000), 1);
}

} // namespace
