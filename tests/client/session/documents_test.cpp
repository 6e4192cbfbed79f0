// Stored documents end to end: uploads into the storage folder, downloads
// that must match the record, and names that lead nowhere.
#include "tests/client/session/MethodServerFixture.h"
#include "framework/core/LetterPairs.h"
#include "platform/rpc/RpcError.h"
#include "server/core/DataModule.h"
#include "common/wire/WireText.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace prismara::testing {
namespace {

class Documents : public MethodServerFixture {
protected:
    rpc::StreamPtr upload(const QByteArray& bytes)
    {
        return rpc::BytesStream(bytes);
    }
    QString filesFolder() const { return appFolder() + QStringLiteral("Files/"); }
};

TEST_P(Documents, CheckedInFetchedForPreviewAndDeleted)
{
    loginWithAllRights(1);
    // Files belong to records of card-holder tables.
    sql(QStringLiteral("Create Table Staff (AutoNo Integer, Name varchar(50), Photo_1 varchar(2048));"
                       "Insert Into Table_List (Table_id, Table_Name) Values (40, 'Staff')"));
    const QByteArray picture(20000, 'p');
    const QString name =
        admin_->DocCheckIn(15, 1, QStringLiteral("Staff"), QStringLiteral("Photo_1"), upload(picture), nullptr, QString());
    ASSERT_EQ(name.size(), 32);
    EXPECT_TRUE(QFile::exists(filesFolder() + name));
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Settings"), QStringLiteral("Setting_value"), QStringLiteral("Setting_id=2")),
              appFolder() + QStringLiteral("Files"));

    qint32 index = -1;
    // No record 15 yet.
    EXPECT_EQ(admin_->DocCopyOutForPreview(15, 1, QStringLiteral("Staff"), QStringLiteral("Photo_1"), name, index), nullptr);
    EXPECT_EQ(admin_->ErrorMessage(), QStringLiteral("The required document (15) not found in database!."));

    sql(QStringLiteral("Insert Into Staff (AutoNo, Name, Photo_1) Values (15, 'Ali', '%1');"
                       "Insert Into Staff (AutoNo, Name, Photo_1) Values (16, 'Sara', NULL)")
            .arg(name));
    rpc::StreamPtr stream =
        admin_->DocCopyOutForPreview(15, 1, QStringLiteral("Staff"), QStringLiteral("Photo_1"), name, index);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->readAll(), picture);
    const qint32 first = index;
    ASSERT_NE(admin_->DocCopyOutForPreview_2(1, name, index), nullptr);
    EXPECT_EQ(index, first + 1);
    EXPECT_TRUE(admin_->FreeFileList(first));

    // A record whose field holds another name, a malformed name, a path.
    EXPECT_EQ(admin_->DocCopyOutForPreview(16, 1, QStringLiteral("Staff"), QStringLiteral("Photo_1"), name, index), nullptr);
    for (const QString& bad : {name.toLower(), QStringLiteral("../") + name, QStringLiteral("..\\x"),
                               QStringLiteral("/etc/passwd")})
        EXPECT_EQ(admin_->DocCopyOutForPreview_2(1, bad, index), nullptr) << bad.toStdString();
    EXPECT_EQ(admin_->DocCopyOutForPreview(15, 1, QStringLiteral("Staff"), QStringLiteral("Photo_1"), QString(), index),
              nullptr);

    // Another user's id is refused.
    EXPECT_THROW(admin_->DocCopyOutForPreview_2(2, name, index), rpc::RpcError);

    EXPECT_TRUE(admin_->DocDelete(15, 1, QStringLiteral("Staff"), QString(), nullptr, nullptr, QString()));
    EXPECT_EQ(admin_->DCount(QStringLiteral("Staff"), QString()), 1);
    EXPECT_FALSE(QFile::exists(filesFolder() + name));
}

TEST_P(Documents, ProgramPicturesNeedTheUploadKey)
{
    loginWithAllRights(1);
    DM().Settings.uploadKey = QStringLiteral("K3y0fTwentyOneChars1;");
    EXPECT_EQ(admin_->DocCheckIn_2(1, EncodeLetterPairs(QStringLiteral("wrong")), upload("logo"), nullptr), QString());
    EXPECT_EQ(admin_->ErrorMessage(), QStringLiteral("Incorrect Login"));
    const QString name =
        admin_->DocCheckIn_2(1, EncodeLetterPairs(DM().Settings.uploadKey), upload("logo"), nullptr);
    EXPECT_EQ(name.size(), 32);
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
    const QString name = admin_->DocCheckIn_1(1, QStringLiteral("Staff"), QStringLiteral("Photo_1"),
                                              QStringLiteral("AutoNo=3"), upload("x"), nullptr, QString());
    ASSERT_EQ(name.size(), 32);
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Staff"), QStringLiteral("Photo_1"), QStringLiteral("AutoNo=3")), name);
    qint32 index = -1;
    EXPECT_NE(admin_->DocCopyOutForPreview_1(1, EncodeSqlText(QStringLiteral("Staff")),
                                             EncodeSqlText(QStringLiteral("Photo_1")),
                                             EncodeSqlText(QStringLiteral("AutoNo=3")), name, index),
              nullptr);

    // A record that cannot be updated leaves no file behind.
    const int before = QDir(filesFolder()).entryList(QDir::Files).size();
    EXPECT_EQ(admin_->DocCheckIn_1(1, QStringLiteral("Staff"), QStringLiteral("NoColumn"), QStringLiteral("AutoNo=3"),
                                   upload("x"), nullptr, QString()),
              QString());
    EXPECT_EQ(QDir(filesFolder()).entryList(QDir::Files).size(), before);
    // A hostile column name runs nothing.
    EXPECT_EQ(admin_->DocCheckIn_1(1, QStringLiteral("Staff"), QStringLiteral("Photo_1='x';Drop Table Staff;--"),
                                   QStringLiteral("1=1"), upload("x"), nullptr, QString()),
              QString());
    EXPECT_EQ(admin_->DCount(QStringLiteral("Staff"), QString()), 1);
}

TEST_P(Documents, DeletingARecordNeedsTheRight)
{
    loginAs(QStringLiteral("5|clerk|1|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|FALSE|TRUE|TRUE|TRUE"));
    sql(QStringLiteral("Create Table Staff (AutoNo Integer);Insert Into Staff (AutoNo) Values (3);"
                       "Insert Into Table_List (Table_id, Table_Name) Values (40, 'Staff')"));
    EXPECT_THROW(admin_->DocDelete(3, 5, QStringLiteral("Staff"), QString(), nullptr, nullptr, QString()), rpc::RpcError);
    EXPECT_EQ(admin_->DCount(QStringLiteral("Staff"), QString()), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Documents, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
} // namespace prismara::testing
