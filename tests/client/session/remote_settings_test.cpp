// The client's remote datasets and shared settings against the real
// TMethodAdmin and provider calls, on both engines.
#include "ClientOfMethodServer.h"

#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "client/session/RemoteData.h"
#include "framework/skin/ThemeSettings.h"
#include "framework/core/AppPaths.h"
#include "platform/dataset/ClientDataSet.h"
#include "server/core/DataModule.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace prismara::testing {
namespace {

// Starts with no settings above 100 on the server, so a load has to create them, and puts the
// process-wide GeneralSetup back afterwards so that one test's values do not reach the next.
class RemoteSettings : public ClientOfMethodServer {
protected:
    void SetUp() override
    {
        ClientOfMethodServer::SetUp();
        serverSessionWithAllRights();
        // Needs the base set-up first, which provides the server's database.
        sql(QStringLiteral("delete from Settings where Setting_id > 100"));
        saved_ = GeneralSetup;
    }
    void TearDown() override
    {
        GeneralSetup = saved_;
        ClientOfMethodServer::TearDown();
    }
    QString stored(int id)
    {
        dataset::ClientDataSet ds;
        OpenRemoteDataSet(ds, QStringLiteral("Check"),
                          QStringLiteral("select Setting_value from Settings where Setting_id = %1").arg(id), true);
        return ds.isActive() && !ds.isEmpty() ? ds.value(0).toString() : QStringLiteral("<none>");
    }

    TSetupDataRec_ saved_;
};

// Follows the settings through a full round: the load writes defaults for missing rows, the save
// updates them, and a second load reads them back.
TEST_P(RemoteSettings, FirstLoadCreatesMissingRowsAndASaveWritesThemBack)
{
    EXPECT_EQ(CountRows(QStringLiteral("Settings"), QStringLiteral("Setting_id > 100")), 0);
    LoadGeneralSettings(0, 0);
    ASSERT_TRUE(GeneralSettingsLoaded());
    // Row 138 is not among them: the print password's hash is the server's.
    EXPECT_EQ(CountRows(QStringLiteral("Settings"), QStringLiteral("Setting_id between 109 and 141")), 30);
    EXPECT_EQ(CountRows(QStringLiteral("Settings"), QStringLiteral("Setting_id = 138")), 0);
    EXPECT_EQ(stored(137), QStringLiteral("0"));
    EXPECT_EQ(stored(139), QStringLiteral("True"));
    EXPECT_EQ(CountRows(QStringLiteral("Settings"), QStringLiteral("Setting_id between 517 and 531")), 15);
    EXPECT_EQ(CountRows(QStringLiteral("Settings"), QStringLiteral("Setting_id = 525 and Setting_name = 'StrToFont'")), 1);
    EXPECT_EQ(SetupData.FromColor, 0xF9FAF5);
    // Colours are stored as decimal text: 0xF9FAF5 is 249 * 65536 + 250 * 256 + 245 = 16382709.
    EXPECT_EQ(stored(519), QStringLiteral("16382709"));

    // One whole number, one fraction and one text, since they take different ways to and from the
    // stored text.
    GeneralSetup.maxPrint_count = 4;
    GeneralSetup.OverTimeScale = 2.5;
    GeneralSetup.DateFormat = QStringLiteral("yyyy/mm/dd");
    EXPECT_TRUE(SaveGeneralSettings(0, 0));
    EXPECT_EQ(stored(137), QStringLiteral("4"));
    EXPECT_EQ(stored(130), QStringLiteral("2.5"));
    // Still one row with its name: the save changed the existing row and did not add a second.
    EXPECT_EQ(CountRows(QStringLiteral("Settings"), QStringLiteral("Setting_id = 525 and Setting_name = 'StrToFont'")), 1);

    // Clears the values in memory, so the ones checked below can only come from the server.
    GeneralSetup = TSetupDataRec_{};
    LoadGeneralSettings(0, 0);
    EXPECT_EQ(GeneralSetup.maxPrint_count, 4);
    EXPECT_DOUBLE_EQ(GeneralSetup.OverTimeScale, 2.5);
    EXPECT_EQ(GeneralSetup.DateFormat, QStringLiteral("yyyy/mm/dd"));
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join(u'\n').toStdString();
}

// Compares the two ways to apply changes when the server refuses them: ApplyRemoteDelta throws and
// keeps the changes, ApplyRemoteUpdates returns false and drops them. The throwing form has to run
// first, because the other leaves nothing to apply.
TEST_P(RemoteSettings, RefusedApplyIsReportedAndThePendingChangeDropped)
{
    dataset::ClientDataSet ds;
    OpenRemoteDataSet(ds, QStringLiteral("Settingdb"), QStringLiteral("Select * from Settings"), true);
    ASSERT_TRUE(ds.isActive());
    for (int i = 0; i < 2; ++i) {   // the same key twice: the server refuses the whole apply
        ds.append();
        ds.setValue(QStringLiteral("Setting_id"), 900);
        ds.setValue(QStringLiteral("Dept_ID"), 0);
        ds.setValue(QStringLiteral("User_ID"), 0);
        ds.setValue(QStringLiteral("Setting_name"), QStringLiteral("x"));
        ds.post();
    }
    EXPECT_THROW(ApplyRemoteDelta(ds, QStringLiteral("Settingdb")), std::exception);
    EXPECT_EQ(ds.changeCount(), 2);   // still pending after the throwing form
    EXPECT_FALSE(ApplyRemoteUpdates(ds, QStringLiteral("Settingdb"), false));
    // With false as the last argument the failure shows only in the return value, without a
    // message box.
    EXPECT_TRUE(boxes_.isEmpty());
    EXPECT_EQ(ds.changeCount(), 0);
    // The first of the two rows would have been valid alone, so finding none shows that the apply
    // is all or nothing.
    EXPECT_EQ(CountRows(QStringLiteral("Settings"), QStringLiteral("Setting_id = 900")), 0);
}

// The quote, plus, percent and Arabic letters are characters that quoting or text encoding on the
// way could change. The doubled quote is plain SQL for one quote inside a text.
TEST_P(RemoteSettings, SqlWithArabicTextAndQuotesArrivesUnchanged)
{
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral(
        "insert into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) "
        "values (901, 'q''t', 'شعار البطاقة + 100%', 0, 0)")));
    EXPECT_EQ(stored(901), QStringLiteral("شعار البطاقة + 100%"));
    EXPECT_FALSE(ExecRemoteSQL(QStringLiteral("insert into NoSuchTable values (1)")));
    // The failed statement returns false and also shows exactly one message box; the successful
    // one before it showed none.
    EXPECT_EQ(boxes_.size(), 1);
}

// Temporary files left by provider answers: the server's in Temp/streams, the
// client's in its own temp folder. Waits a little for the server, which
// removes its file once the answer is sent.
QStringList LeftoverFiles()
{
    // Looks at least once, then again about every 20 ms for up to two seconds, and stops as soon
    // as both folders are empty. What is returned is the last look, so a name in it is a file that
    // outlasted the wait.
    QStringList left;
    const QDeadlineTimer deadline(2000);
    do {
        left = QDir(TempFolder() + QStringLiteral("streams")).entryList({QStringLiteral("*.tmp")}, QDir::Files)
               + QDir(ProcessTempFolder()).entryList({QStringLiteral("*.tmp")}, QDir::Files);
        if (left.isEmpty())
            break;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return left;
}

TEST_P(RemoteSettings, PacketsAndDeltasLargerThanAFrameGoThroughAndLeaveNoFiles)
{
    // 20 photos of 1 MiB: the packet and the delta that replaces them are
    // well over the 16 MB frame limit.
    constexpr int kRows = 20;
    constexpr int kPhotoBytes = 1 << 20;
    // Carries a failed statement's text out of the worker thread, so the test stops below with the
    // database's own message.
    QString error;
    // A Qt SQL connection may be used only in the thread that opened it, so the server's
    // connection is reached from its worker thread.
    OnWorkerThread([&] {
        QSqlQuery q(DM().Conn.database());
        if (!q.exec(QStringLiteral("Create Table Photos (Photo_id integer primary key, Photo %1)")
                        .arg(isPostgres() ? QStringLiteral("bytea") : QStringLiteral("blob")))) {
            error = q.lastError().text();
            return;
        }
        // A card-holder table: clients may change its rows.
        if (!q.exec(QStringLiteral("Insert Into Table_List (Table_id, Table_Name) Values (50, 'Photos')"))) {
            error = q.lastError().text();
            return;
        }
        q.prepare(QStringLiteral("Insert Into Photos (Photo_id, Photo) Values (?, ?)"));
        for (int i = 1; i <= kRows && error.isEmpty(); ++i) {
            q.addBindValue(i);
            // Photo i is filled with the byte i, so a photo that ends up in the wrong row is
            // noticed as well as a damaged one.
            q.addBindValue(QByteArray(kPhotoBytes, char(i)));
            if (!q.exec())
                error = q.lastError().text();
        }
    });
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    dataset::ClientDataSet ds;
    OpenRemoteDataSet(ds, QStringLiteral("Photos"), QStringLiteral("Select * from Photos order by Photo_id"), true);
    ASSERT_TRUE(boxes_.isEmpty()) << boxes_.join(u'\n').toStdString();
    ASSERT_TRUE(ds.isActive());
    ASSERT_EQ(ds.recordCount(), kRows);
    // The last row lies at the end of the packet, so its full content shows that nothing was cut
    // off.
    ds.last();
    const QByteArray photo = ds.value(QStringLiteral("Photo")).toByteArray();
    EXPECT_EQ(photo.size(), kPhotoBytes);
    EXPECT_EQ(photo, QByteArray(kPhotoBytes, char(kRows)));

    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        // The new bytes differ from all the old ones: row 7 goes from 7 to 107. With 20 rows the
        // highest is 120, which still fits a signed char.
        ds.setValue(QStringLiteral("Photo"), QByteArray(kPhotoBytes, char(100 + ds.recNo())));
        ds.post();
    }
    ApplyRemoteDelta(ds, QStringLiteral("Photos"));
    // A second dataset is needed because the first would show its own edited copy whether or not
    // the server stored it.
    dataset::ClientDataSet again;
    OpenRemoteDataSet(again, QStringLiteral("Photos"), QStringLiteral("Select * from Photos order by Photo_id"), true);
    ASSERT_EQ(again.recordCount(), kRows);
    again.setRecNo(7);
    EXPECT_EQ(again.value(QStringLiteral("Photo")).toByteArray(), QByteArray(kPhotoBytes, char(107)));
    // Checked last, when both packets and the delta have gone through and any of them could have
    // left a file.
    EXPECT_EQ(LeftoverFiles(), QStringList());
}

// Runs the suite on both engines, which differ here in the photo column's type, blob or bytea.
INSTANTIATE_TEST_SUITE_P(Engines, RemoteSettings, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& info) { return info.param == TestEngine::Sqlite ? "Sqlite" : "Postgres"; });

} // namespace
} // namespace prismara::testing
