// Card designs stored in their Table_Reports row through the real provider
// calls, on both engines.
#include "DesignSamples.h"
#include "tests/client/session/ClientOfMethodServer.h"

#include "client/carddesign/CardPrintFill.h"
#include "client/carddesign/DesignStore.h"
#include "client/session/reports/ClientDataSetReportSource.h"
#include "platform/report/ReportFile.h"
#include "platform/rpc/Value.h"
#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "framework/core/LetterPairs.h"
#include "framework/ui/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"

#include <QFile>
#include <QBuffer>
#include <QImage>

namespace prismara::testing {
namespace {

// Saves card designs into report rows on a server session and reads them back through a second
// dataset, so stored values are checked as the database returns them. The fixture opens a session
// with all rights, turns on the report-editing right and creates the Staff table the designs
// belong to. A test calls openRows before appendRow, and an appended row stays on the client until
// ApplyRemoteDelta or a save sends it. Messages shown to the user collect in boxes_, which the
// tests compare or empty as they go. The last test takes another path: it checks a picture in on
// the server and prints a card that fetches it.
class DesignStore : public ClientOfMethodServer {
protected:
    void SetUp() override
    {
        ClientOfMethodServer::SetUp();
        serverSessionWithAllRights();
        CurrentUser.Create_Edit_Report = true;
        // A save opens the design's table on the server and fails when it cannot, so Staff has to
        // exist even though no test puts a record in it.
        sql(QStringLiteral("create table Staff (AutoNo integer, First_Name varchar(50), Last_Name varchar(50), "
                           "Staff_No varchar(20))"));
    }
    // Each call runs the same query for table 1, so a second dataset opened this way sees what the
    // first one stored. The collected boxes go into the failure text because a failed open reports
    // its cause there.
    void openRows(dataset::ClientDataSet& rows)
    {
        OpenRemoteDataSet(rows, kDesignRowsProvider, DesignRowsSql(1), true);
        ASSERT_TRUE(rows.isActive()) << boxes_.join(u'\n').toStdString();
    }
    // Table_id 1 matches the query in openRows, which is why a reopened dataset finds the row. The
    // post is local: nothing reaches the server before a delta is applied or a design is saved.
    void appendRow(dataset::ClientDataSet& rows, const QVariant& name)
    {
        rows.append();
        rows.setValue(QStringLiteral("Table_id"), 1);
        rows.setValue(QStringLiteral("Rep_ID"), 1);
        rows.setValue(QStringLiteral("Report_Name"), name);
        rows.setValue(QStringLiteral("QR_Separator"), QStringLiteral(";"));
        rows.setValue(QStringLiteral("Paper_type"), 1);
        rows.post();
    }

};

TEST_P(DesignStore, TwoSidedDesignSavesAndReloadsToEqualRecords)
{
    const CardDesign design = EightKindDesign(appFolder());
    dataset::ClientDataSet rows;
    openRows(rows);
    // The null name makes the save supply a default, checked below as "Staff_1". Table_id and
    // Rep_ID are both 1 here, so the result does not tell which of them gives the number.
    appendRow(rows, QVariant());
    // With true as the last argument a successful save shows its message box; the second save
    // below passes false and must add none.
    ASSERT_TRUE(SaveDesignToReport(rows, kDesignRowsProvider, QStringLiteral("Staff"), design, true));
    EXPECT_EQ(boxes_, QStringList{QStringLiteral("Card Design saved successfully.")});

    dataset::ClientDataSet stored;
    openRows(stored);
    ASSERT_EQ(stored.recordCount(), 1);
    const QByteArray bytes = stored.value(QStringLiteral("Report")).toByteArray();
    ASSERT_FALSE(bytes.isEmpty());
    QFile copy(appFolder() + QStringLiteral("stored.fr3"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    // FileCrc32 reads the file by name, so the copy must be closed, and with that flushed, before
    // the checksum is taken.
    copy.close();
    EXPECT_EQ(stored.value(QStringLiteral("Report_CRC")).toInt(), FileCrc32(copy.fileName()));
    EXPECT_EQ(stored.value(QStringLiteral("Report_Name")).toString(), QStringLiteral("Staff_1"));
    EXPECT_EQ(stored.value(QStringLiteral("frpwidth")).toInt(), 324);
    EXPECT_EQ(stored.value(QStringLiteral("bpHieght")).toInt(), 205);
    // Assets are stored as PNG pictures.
    const QImage logo = QImage::fromData(stored.value(QStringLiteral("Logo_Pict")).toByteArray(), "PNG");
    EXPECT_EQ(logo.pixelColor(3, 3), QColor(Qt::red));

    CardDesign loaded;
    ASSERT_TRUE(LoadDesignFromReport(stored, QStringLiteral("Staff"), loaded, true));
    EXPECT_EQ(loaded.Front.Size, QSize(324, 205));
    // The loops below index the loaded list with the original's count. The size has to be asserted
    // first, or a shorter list would be read past its end.
    ASSERT_EQ(loaded.Front.Elements.size(), design.Front.Elements.size());
    for (std::size_t i = 0; i < design.Front.Elements.size(); ++i)
        EXPECT_EQ(Comparable(loaded.Front.Elements[i]), Comparable(design.Front.Elements[i])) << i;
    ASSERT_EQ(loaded.Back.Elements.size(), design.Back.Elements.size());
    for (std::size_t i = 0; i < design.Back.Elements.size(); ++i)
        EXPECT_EQ(Comparable(loaded.Back.Elements[i]), Comparable(design.Back.Elements[i])) << i;
    // Every asset came back as a picture file of its own colour.
    EXPECT_EQ(QImage(loaded.assetFile(DesignAsset::BackBackground)).pixelColor(2, 2), QColor(Qt::cyan));
    EXPECT_EQ(QImage(loaded.assetFile(DesignAsset::FrontFooter)).pixelColor(2, 2), QColor(Qt::green));

    // Saving the reloaded design again stores the same bytes and CRC.
    ASSERT_TRUE(SaveDesignToReport(stored, kDesignRowsProvider, QStringLiteral("Staff"), loaded, false));
    dataset::ClientDataSet again;
    openRows(again);
    // Equal bytes mean that loading loses nothing the writer puts out, and that writing the same
    // design twice gives the same result. Anything that varies between saves, such as a time
    // stamp, would break this.
    EXPECT_EQ(again.value(QStringLiteral("Report")).toByteArray(), bytes);
    EXPECT_EQ(again.value(QStringLiteral("Report_CRC")), stored.value(QStringLiteral("Report_CRC")));
    // Still the one box from the first save: the load and the silent save added nothing.
    EXPECT_EQ(boxes_.size(), 1) << boxes_.join(u'\n').toStdString();
}

// Unreadable report bytes must make both load calls leave the design without elements. Neither
// call may leave a pending change in the dataset or alter the stored row.
TEST_P(DesignStore, GarbageReportLoadsNothingAndLeavesTheRow)
{
    dataset::ClientDataSet rows;
    openRows(rows);
    appendRow(rows, QStringLiteral("Broken"));
    rows.edit();
    // The hex escape ends at the "n", which is no hex digit, so the text starts with the two bytes
    // 1 and 2.
    rows.setValue(QStringLiteral("Report"), QByteArray("\x01\x02not a report at all"));
    // The width serves as a marker: a load that rewrote the row's size would replace the 300 read
    // back at the end.
    rows.setValue(QStringLiteral("frpwidth"), 300);
    rows.post();
    ApplyRemoteDelta(rows, kDesignRowsProvider);

    dataset::ClientDataSet stored;
    openRows(stored);
    CardDesign design;
    // False is returned without an exception even though complaints are asked for; a row with no
    // bytes at all throws instead, as the next test shows.
    EXPECT_FALSE(LoadDesignFromReport(stored, QStringLiteral("Staff"), design, true));
    EXPECT_TRUE(design.Front.Elements.empty());
    LoadDesignFromPageReport(stored, kDesignRowsProvider, QStringLiteral("Staff"), design, true);
    EXPECT_TRUE(design.Front.Elements.empty());
    EXPECT_EQ(stored.changeCount(), 0);
    dataset::ClientDataSet after;
    openRows(after);
    EXPECT_EQ(after.value(QStringLiteral("frpwidth")).toInt(), 300);
    EXPECT_EQ(after.value(QStringLiteral("Report")).toByteArray(), QByteArray("\x01\x02not a report at all"));
}

// The refusals run on one dataset that gains a row on the way. takeLast removes the message it
// checks, so each later check sees only newer boxes.
TEST_P(DesignStore, RefusalsAndEmptyRows)
{
    dataset::ClientDataSet rows;
    openRows(rows);
    CardDesign design;
    // The dataset has no row yet, so there is nothing to save into, and the refusal comes as a
    // message followed by a silent abort.
    EXPECT_THROW(SaveDesignToReport(rows, kDesignRowsProvider, QStringLiteral("Staff"), design, false), EAbortSilent);
    EXPECT_EQ(boxes_.takeLast(), QStringLiteral("Empty Design"));

    appendRow(rows, QStringLiteral("Named"));
    ApplyRemoteDelta(rows, kDesignRowsProvider);
    // A row without report bytes: "Empty Design" only when asked to complain.
    EXPECT_FALSE(LoadDesignFromReport(rows, QStringLiteral("Staff"), design, false));
    EXPECT_TRUE(boxes_.isEmpty());
    EXPECT_THROW(LoadDesignFromReport(rows, QStringLiteral("Staff"), design, true), EAbortSilent);
    EXPECT_EQ(boxes_.takeLast(), QStringLiteral("Empty Design"));

    // The row still has no report bytes, yet the message is about the table name, so the name is
    // checked before the bytes.
    EXPECT_THROW(LoadDesignFromReport(rows, QString(), design, true), EAbortSilent);
    EXPECT_EQ(boxes_.takeLast(), QStringLiteral("Table name is Empty"));
    CurrentUser.Create_Edit_Report = false;
    // The same call gave "Empty Design" a few lines above; with the right withdrawn the permission
    // message comes first.
    EXPECT_THROW(LoadDesignFromReport(rows, QStringLiteral("Staff"), design, true), EAbortSilent);
    EXPECT_EQ(boxes_.takeLast(), QStringLiteral("You don't have permission to act this task."));

    // A table name that is not a plain name never reaches SQL.
    EXPECT_FALSE(SaveDesignToReport(rows, kDesignRowsProvider, QStringLiteral("Staff; drop table Staff"), design, false));
    EXPECT_EQ(rows.changeCount(), 0);
    EXPECT_TRUE(boxes_.takeLast().contains(QStringLiteral("Invalid table name")));
    // A table the server cannot open stops the save before the row changes.
    EXPECT_FALSE(SaveDesignToReport(rows, kDesignRowsProvider, QStringLiteral("NoSuchTable"), design, false));
    EXPECT_EQ(rows.changeCount(), 0);
    EXPECT_TRUE(rows.value(QStringLiteral("Report")).isNull());
}

TEST_P(DesignStore, LongNamesAreCutToTheColumn)
{
    dataset::ClientDataSet rows;
    openRows(rows);
    // 7 characters of prefix and 60 of "n" make 67; the stored name keeps the first 50, which is
    // the prefix and 43 times "n".
    const QString longName = QStringLiteral("CopyOf ") + QString(60, u'n');
    appendRow(rows, longName);
    CardDesign design;
    // Both sides have a size but no elements, and the save accepts that.
    design.Front.Size = QSize(324, 205);
    design.Back.Size = QSize(324, 205);
    ASSERT_TRUE(SaveDesignToReport(rows, kDesignRowsProvider, QStringLiteral("Staff"), design, false))
        << boxes_.join(u'\n').toStdString();
    dataset::ClientDataSet stored;
    openRows(stored);
    EXPECT_EQ(stored.value(QStringLiteral("Report_Name")).toString(), longName.left(50));
}

// Follows a picture from check-in to paper: the server keeps the file, the column holds only the
// reference returned for it, and the print hook turns that reference back into a picture.
TEST_P(DesignStore, PrintedCardFetchesStoredPicturesFromTheServer)
{
    loginWithAllRights(1);
    CurrentUser.User_id = 1;
    // Files are kept only for existing records of registered card-holder tables.
    sql(QStringLiteral("Create Table Members (AutoNo Integer, Name varchar(50), Photo_1 varchar(2048))"));
    sql(QStringLiteral("Insert Into Table_List (Table_id, Table_Name) Values (41, 'Members')"));
    sql(QStringLiteral("Insert Into Members (AutoNo, Name) Values (7, 'Ali')"));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer must be open for writing before the image is encoded into it; the PNG bytes end
    // up in the array it wraps.
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QString stored =
        admin_->DocCheckIn(7, 1, QStringLiteral("Members"), QStringLiteral("Photo_1"), rpc::BytesStream(png), nullptr, QString());
    // The check-in returns a 32-character reference, not the picture. It is written to Photo_1
    // before the dataset is opened, so the printed record carries it.
    ASSERT_EQ(stored.size(), 32);
    sql(QStringLiteral("Update Members Set Photo_1 = '%1' Where AutoNo = 7").arg(stored));

    dataset::ClientDataSet members;
    OpenRemoteDataSet(members, QStringLiteral("GeneralTable"), QStringLiteral("select * from Members"), true);
    ASSERT_TRUE(members.isActive()) << boxes_.join(u'\n').toStdString();
    // Limits the report to the row the dataset stands on, here the only member, number 7.
    ClientDataSetReportSource record(members, ClientDataSetReportSource::Rows::CurrentRecord);
    // PostgreSQL reports the column's size; SQLite reports none, which reads as a reference too.
    EXPECT_EQ(record.fieldSize(QStringLiteral("Photo_1")), isPostgres() ? 2048 : 0);

    CardDesign design;
    design.Front.Size = QSize(200, 120);
    TObject_Data photo;
    InitElement(photo, true);
    photo.Kind = ElementKindText::Image;
    photo.Name = QStringLiteral("Photo_1");
    photo.Width = photo.Height = 40;
    design.Front.Elements.push_back(photo);
    report::TfrxReport loaded;
    // The report goes through save and load before printing, so the card is printed from what a
    // stored design would give, not from the objects just built.
    ASSERT_TRUE(report::loadReport(report::saveReport(BuildDesignReport(design, {})), loaded));

    QStringList log;
    CardFillSources sources;
    sources.FetchStoredFile = ServerStoredFileFetcher(QStringLiteral("Members"));
    sources.Log = [&](const QString& line) { log << line; };
    report::PrepareOptions options;
    // The options hold the address of the record source, and the log function captures the list by
    // reference; both must outlive prepareReport.
    options.bind(QStringLiteral("dbTable"), &record);
    options.OnBeforePrint = CardBeforePrintHook(sources);
    const report::PreparedReport prepared = report::prepareReport(loaded, options);
    // Only the front was given a size and one record is printed, which gives one page.
    ASSERT_EQ(prepared.Pages.size(), 1u);
    ASSERT_EQ(prepared.Pages[0].Objects.size(), 1u);
    const auto* view = report::viewCast<report::TfrxPictureView>(prepared.Pages[0].Objects[0].get());
    ASSERT_NE(view, nullptr);
    // The design itself holds no picture, so magenta can only come from the file fetched by its
    // reference. The log is printed on failure because the fill reports its steps there.
    EXPECT_EQ(view->picture().pixelColor(3, 3), QColor(Qt::magenta)) << log.join(u'\n').toStdString();
}

// Runs every test of the fixture once per engine. The function replaces the default numeric
// suffix, so a failure names the engine it happened on.
INSTANTIATE_TEST_SUITE_P(Engines, DesignStore, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& info) { return info.param == TestEngine::Sqlite ? "Sqlite" : "Postgres"; });

} // namespace
} // namespace prismara::testing
