// Stored documents end to end: uploads into the storage folder, downloads
// that must match the record, and names that lead nowhere.
#include "tests/client/session/MethodServerFixture.h"
#include "framework/core/LetterPairs.h"
#include "platform/rpc/RpcError.h"
#include "server/core/DataModule.h"
#include "common/wire/WireText.h"
#include "server/documents/PendingUploads.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace prismara::testing {
namespace {

// Adds what the document tests share: a stream made from plain bytes, and the path of the storage
// folder as seen on disk.
class Documents : public MethodServerFixture {
protected:
    rpc::StreamPtr upload(const QByteArray& bytes)
    {
        return rpc::BytesStream(bytes);
    }
    // Ends in a slash so that a stored name can be appended directly.
    QString filesFolder() const { return appFolder() + QStringLiteral("Files/"); }
};

TEST_P(Documents, CheckedInFetchedForPreviewAndDeleted)
{
    loginWithAllRights(1);
    // Files belong to records of card-holder tables.
    sql(QStringLiteral("Create Table Staff (AutoNo Integer, Name varchar(50), Photo_1 varchar(2048));"
                       "Insert Into Table_List (Table_id, Table_Name) Values (40, 'Staff')"));
    const QByteArray picture(20000, 'p');
    // Record 15 does not exist yet, and the check-in succeeds all the same. This form only stores
    // the file and returns its name; writing that name into the record is left to the caller.
    const QString name =
        admin_->DocCheckIn(15, 1, QStringLiteral("Staff"), QStringLiteral("Photo_1"), upload(picture), nullptr, QString());
    ASSERT_EQ(name.size(), 32);
    EXPECT_TRUE(QFile::exists(filesFolder() + name));
    // The storage folder is recorded as setting 2, without the closing slash that filesFolder()
    // has.
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Settings"), QStringLiteral("Setting_value"), QStringLiteral("Setting_id=2")),
              appFolder() + QStringLiteral("Files"));

    qint32 index = -1;
    // No record 15 yet.
    EXPECT_EQ(admin_->DocCopyOutForPreview(15, 1, QStringLiteral("Staff"), QStringLiteral("Photo_1"), name, index), nullptr);
    EXPECT_EQ(admin_->ErrorMessage(), QStringLiteral("The required document (15) not found in database!."));

    sql(QStringLiteral("Insert Into Staff (AutoNo, Name, Photo_1) Values (15, 'Ali', '%1');"
                       "Insert Into Staff (AutoNo, Name, Photo_1) Values (16, 'Sara', NULL)")
            .arg(name));
    // The same call that failed above succeeds now that record 15 exists and its Photo_1 holds
    // this name.
    rpc::StreamPtr stream =
        admin_->DocCopyOutForPreview(15, 1, QStringLiteral("Staff"), QStringLiteral("Photo_1"), name, index);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->readAll(), picture);
    // Each download is given an index in the session's file list, the second one following
    // directly after the first. FreeFileList takes that index to release the entry.
    const qint32 first = index;
    ASSERT_NE(admin_->DocCopyOutForPreview_2(1, name, index), nullptr);
    EXPECT_EQ(index, first + 1);
    EXPECT_TRUE(admin_->FreeFileList(first));

    // A record whose field holds another name, a malformed name, a path.
    EXPECT_EQ(admin_->DocCopyOutForPreview(16, 1, QStringLiteral("Staff"), QStringLiteral("Photo_1"), name, index), nullptr);
    // Stored names are matched exactly: the lower-case form is refused even where the file system
    // would ignore case, and so is anything with a folder part.
    for (const QString& bad : {name.toLower(), QStringLiteral("../") + name, QStringLiteral("..\\x"),
                               QStringLiteral("/etc/passwd")})
        EXPECT_EQ(admin_->DocCopyOutForPreview_2(1, bad, index), nullptr) << bad.toStdString();
    // The caller has to send the name it expects; naming the record alone does not fetch the
    // document.
    EXPECT_EQ(admin_->DocCopyOutForPreview(15, 1, QStringLiteral("Staff"), QStringLiteral("Photo_1"), QString(), index),
              nullptr);

    // Another user's id is refused.
    EXPECT_THROW(admin_->DocCopyOutForPreview_2(2, name, index), rpc::RpcError);

    // No argument carries the file name, so the server has to find it through record 15. One row
    // of two is left and the file is gone, so record and document are deleted together.
    EXPECT_TRUE(admin_->DocDelete(15, 1, QStringLiteral("Staff"), QString(), nullptr, nullptr, QString()));
    EXPECT_EQ(admin_->DCount(QStringLiteral("Staff"), QString()), 1);
    EXPECT_FALSE(QFile::exists(filesFolder() + name));
}

TEST_P(Documents, ProgramPicturesNeedTheUploadKey)
{
    loginWithAllRights(1);
    // The server's settings live in the test process, so the key can be changed here without a
    // restart.
    DM().Settings.uploadKey = QStringLiteral("K3y0fTwentyOneChars1;");
    // A wrong key gives an empty name and a message, not an exception, so callers must check the
    // returned name.
    EXPECT_EQ(admin_->DocCheckIn_2(1, EncodeLetterPairs(QStringLiteral("wrong")), upload("logo"), nullptr), QString());
    EXPECT_EQ(admin_->ErrorMessage(), QStringLiteral("Incorrect Login"));
    const QString name =
        admin_->DocCheckIn_2(1, EncodeLetterPairs(DM().Settings.uploadKey), upload("logo"), nullptr);
    EXPECT_EQ(name.size(), 32);
    // Clearing the setting turns these uploads off: a caller who sends no key either still gets no
    // name.
    DM().Settings.uploadKey.clear();
    EXPECT_EQ(admin_->DocCheckIn_2(1, EncodeLetterPairs(QString()), upload("logo"), nullptr), QString());
}

TEST_P(Documents, CheckInByCriteriaWritesTheNameIntoTheRecords)
{
    loginWithAllRights(1);
    sql(QStringLiteral("Create Table Staff (AutoNo Integer, Photo_1 varchar(2048));"
                       "Insert Into Staff (AutoNo) Values (3);"
                       "Insert Into Table_List (Table_id, Table_Name) Values (40, 'Staff')"));
    EXPECT_EQ(admin_->DocCheckIn_1(1, QString(), QStringLiteral("Photo_1"), QStringLiteral("AutoNo=3"), upload("x"),
                                   nullptr, QString()),
              QString());
    EXPECT_EQ(admin_->ErrorMessage(), QStringLiteral("Incorrect Table Name"));
    // Unlike DocCheckIn, this form also writes the new name into the record that meets the
    // condition, which the lookup below confirms.
    const QString name = admin_->DocCheckIn_1(1, QStringLiteral("Staff"), QStringLiteral("Photo_1"),
                                              QStringLiteral("AutoNo=3"), upload("x"), nullptr, QString());
    ASSERT_EQ(name.size(), 32);
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Staff"), QStringLiteral("Photo_1"), QStringLiteral("AutoNo=3")), name);
    qint32 index = -1;
    // Table, column and condition travel encoded in this call, while the document name is sent as
    // it is.
    EXPECT_NE(admin_->DocCopyOutForPreview_1(1, EncodeSqlText(QStringLiteral("Staff")),
                                             EncodeSqlText(QStringLiteral("Photo_1")),
                                             EncodeSqlText(QStringLiteral("AutoNo=3")), name, index),
              nullptr);

    // A record that cannot be updated leaves no file behind.
    const int before = QDir(filesFolder()).entryList(QDir::Files).size();
    EXPECT_EQ(admin_->DocCheckIn_1(1, QStringLiteral("Staff"), QStringLiteral("NoColumn"), QStringLiteral("AutoNo=3"),
                                   upload("x"), nullptr, QString()),
              QString());
    // The failed call returns no name to look for, so a leftover file can only be noticed by
    // counting.
    EXPECT_EQ(QDir(filesFolder()).entryList(QDir::Files).size(), before);
    // A hostile column name runs nothing.
    EXPECT_EQ(admin_->DocCheckIn_1(1, QStringLiteral("Staff"), QStringLiteral("Photo_1='x';Drop Table Staff;--"),
                                   QStringLiteral("1=1"), upload("x"), nullptr, QString()),
              QString());
    // The condition 1=1 matches the single row, and a dropped table could not give a count of 1.
    EXPECT_EQ(admin_->DCount(QStringLiteral("Staff"), QString()), 1);
}

TEST_P(Documents, DeletingARecordNeedsTheRight)
{
    // The eleventh flag, the right to delete data, is off; the others are on.
    loginAs(QStringLiteral("5|clerk|1|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|FALSE|TRUE|TRUE|TRUE"));
    sql(QStringLiteral("Create Table Staff (AutoNo Integer);Insert Into Staff (AutoNo) Values (3);"
                       "Insert Into Table_List (Table_id, Table_Name) Values (40, 'Staff')"));
    // The refusal is an exception and comes before the row is touched, as the count below shows.
    EXPECT_THROW(admin_->DocDelete(3, 5, QStringLiteral("Staff"), QString(), nullptr, nullptr, QString()), rpc::RpcError);
    EXPECT_EQ(admin_->DCount(QStringLiteral("Staff"), QString()), 1);
}

// An upload a failed save left behind is discarded only by the session that
// uploaded it, and only while no record names it.
TEST_P(Documents, OnlyTheUploadingSessionDiscardsAnUnnamedUpload)
{
    loginWithAllRights(1);
    sql(QStringLiteral("Create Table Staff (AutoNo Integer, Name varchar(50), Photo_1 varchar(2048));"
                       "Insert Into Table_List (Table_id, Table_Name) Values (40, 'Staff');"
                       "Insert Into Staff (AutoNo, Name) Values (15, 'Ali')"));
    // Uploads for record 15 through the given session. DocCheckIn does not write the name into the
    // record, so each call leaves a file that no record names yet.
    const auto checkIn = [](TMethodAdminClient& admin) {
        return admin.DocCheckIn(15, 1, QStringLiteral("Staff"), QStringLiteral("Photo_1"), rpc::BytesStream("picture"),
                                nullptr, QString());
    };
    const QString orphan = checkIn(*admin_);
    const QString named = checkIn(*admin_);
    ASSERT_EQ(orphan.size(), 32);
    ASSERT_EQ(named.size(), 32);
    // From here on record 15 holds one of the two files, and only the other may be discarded.
    sql(QStringLiteral("Update Staff Set Photo_1 = '%1' Where AutoNo = 15").arg(named));

    // A second session of the same user uploads its own file.
    rpc::ConnectionParams params;
    params.protocol = rpc::ConnectionParams::Protocol::Tcp;
    params.host = QStringLiteral("127.0.0.1");
    // Connecting to the fixture's own server makes both sessions share one database and one
    // storage folder.
    params.port = server_->tcpPort();
    params.tempFolder = appFolder() + QStringLiteral("Temp");
    rpc::Connection other;
    other.open(params);
    other.call(QStringLiteral("Test.SetUser"),
               {rpc::Value::text(QStringLiteral("1|admin|1|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE"))});
    TMethodAdminClient otherAdmin(&other);
    // Both sessions log in as user 1, so a refusal to discard this file shows that ownership goes
    // by session and not by user.
    const QString othersUpload = checkIn(otherAdmin);
    ASSERT_EQ(othersUpload.size(), 32);

    // One name to discard: the text printed on failure, the name sent, and whether the server
    // should report it as removed.
    struct Case {
        const char* what;
        QString name;
        bool removed;
    };
    // The order matters. The path case must run while the orphan still exists, the next case
    // removes it, and the last one finds it already gone, which is answered with false.
    const Case cases[] = {
        {"another session's upload", othersUpload, false},
        {"a name a record holds", named, false},
        {"a name never uploaded", QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), false},
        {"a path", QStringLiteral("../") + orphan, false},
        {"this session's unnamed upload", orphan, true},
        {"the same name again", orphan, false},
    };
    for (const Case& c : cases) {
        // Some of these names never had a file, so a refused call is checked for leaving things as
        // they were, not for the file being there. The state therefore has to be read before the
        // call.
        const bool existed = QFile::exists(filesFolder() + c.name);
        EXPECT_EQ(admin_->DocDiscard(c.name), c.removed) << c.what;
        if (!c.removed)
            EXPECT_EQ(QFile::exists(filesFolder() + c.name), existed) << c.what;
    }
    EXPECT_FALSE(QFile::exists(filesFolder() + orphan));
    EXPECT_TRUE(QFile::exists(filesFolder() + named));
    EXPECT_TRUE(QFile::exists(filesFolder() + othersUpload));
    // The uploading session may discard its own.
    EXPECT_TRUE(otherAdmin.DocDiscard(othersUpload));
    EXPECT_FALSE(QFile::exists(filesFolder() + othersUpload));
}

// Uploads no record takes do not outlive their session, and one user may
// hold only so many bytes of them at a time.
TEST_P(Documents, UntakenUploadsGoWithTheSessionAndHaveAQuota)
{
    loginWithAllRights(1);
    sql(QStringLiteral("Create Table Staff (AutoNo Integer, Name varchar(50), Photo_1 varchar(2048));"
                       "Insert Into Table_List (Table_id, Table_Name) Values (40, 'Staff');"
                       "Insert Into Staff (AutoNo, Name) Values (15, 'Ali')"));
    // Small enough to be reached with a few uploads: 1000 + 1000 + 500 bytes fit, and a further
    // 1000 would make 3500.
    SetPendingUploadQuotaBytes(3000);
    DM().Settings.uploadKey = QStringLiteral("K3y0fTwentyOneChars1;");
    rpc::ConnectionParams params;
    params.protocol = rpc::ConnectionParams::Protocol::Tcp;
    params.host = QStringLiteral("127.0.0.1");
    params.port = server_->tcpPort();
    params.tempFolder = appFolder() + QStringLiteral("Temp");
    // Held by pointer so that the session can be ended in the middle of the test. The proxy made
    // from it keeps the raw pointer and must not be used after the reset.
    auto other = std::make_unique<rpc::Connection>();
    other->open(params);
    other->call(QStringLiteral("Test.SetUser"),
                {rpc::Value::text(QStringLiteral("1|admin|1|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE"))});
    TMethodAdminClient otherAdmin(other.get());
    const auto checkIn = [](TMethodAdminClient& admin, int autoNo) {
        return admin.DocCheckIn(autoNo, 1, QStringLiteral("Staff"), QStringLiteral("Photo_1"),
                                rpc::BytesStream(QByteArray(1000, 'p')), nullptr, QString());
    };
    // Record number 0 matches no row in Staff, yet the upload is accepted and counts towards the
    // quota like the others.
    const QString forNewRecord = checkIn(otherAdmin, 0);
    const QString taken = checkIn(otherAdmin, 15);
    // Program pictures count towards the same quota, here with 500 bytes.
    const QString programPicture =
        otherAdmin.DocCheckIn_2(1, EncodeLetterPairs(DM().Settings.uploadKey), rpc::BytesStream(QByteArray(500, 'q')), nullptr);
    for (const QString& name : {forNewRecord, taken, programPicture})
        ASSERT_EQ(name.size(), 32) << otherAdmin.ErrorMessage().toStdString();
    // The user's two sessions share the quota: 2500 of 3000 bytes are held.
    EXPECT_EQ(checkIn(*admin_, 15), QString());
    EXPECT_TRUE(admin_->ErrorMessage().contains(QStringLiteral("waiting for a record"))) << admin_->ErrorMessage().toStdString();
    // Only the other session's three files are there, so the refused upload left nothing on disk.
    EXPECT_EQ(QDir(filesFolder()).entryList(QDir::Files).size(), 3);
    // A record that takes an upload frees its share.
    sql(QStringLiteral("Update Staff Set Photo_1 = '%1' Where AutoNo = 15").arg(taken));
    // With the 1000 bytes now named by record 15 no longer counted, 1500 are held, and this upload
    // brings them to 2500, within the limit.
    const QString afterTaking = checkIn(*admin_, 15);
    EXPECT_EQ(afterTaking.size(), 32);

    // The session ends: what no record took goes, the record's file stays.
    other.reset();
    // The server notices the closed connection in its own time, so the files are polled every 20
    // ms for up to 5 seconds. The loop ends early once both are gone, and the checks after it
    // decide the result.
    QElapsedTimer clock;
    clock.start();
    while ((QFile::exists(filesFolder() + forNewRecord) || QFile::exists(filesFolder() + programPicture))
           && clock.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_FALSE(QFile::exists(filesFolder() + forNewRecord));
    EXPECT_FALSE(QFile::exists(filesFolder() + programPicture));
    EXPECT_TRUE(QFile::exists(filesFolder() + taken));
    // No record names this file either, but the session that uploaded it is still open, so it
    // stays.
    EXPECT_TRUE(QFile::exists(filesFolder() + afterTaking));
    // The quota and the key outlive the test. Without this, later tests, including this one's run
    // on the other engine, would start with what was set here.
    SetPendingUploadQuotaBytes(ReadPendingUploadQuotaBytes());
    DM().Settings.uploadKey.clear();
}

// Storage, quota and clean-up depend on what the database says about each name, so the whole suite
// runs on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, Documents, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
} // namespace prismara::testing
