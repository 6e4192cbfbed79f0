// Card-holder tables end to end: created from a field list, read back,
// changed, loaded with data, their pictures moved out, their rows numbered.
#include "tests/client/session/DesignedFields.h"
#include "tests/client/session/MethodServerFixture.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"
#include "platform/dataset/WirePacket.h"
#include "platform/rpc/RpcError.h"
#include "server/core/DataModule.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonValue>

namespace prismara::testing {
namespace {

using dataset::FieldType;
using dataset::NamedField;

class Recorder : public rpc::Callback {
public:
    QJsonValue execute(const QJsonValue& value) override
    {
        calls << (value.isString() ? value.toString() : QString::number(value.toInteger()));
        return {};
    }
    QStringList calls;
};

class TableSchema : public MethodServerFixture {
protected:
    // Column name (lower case) -> the schema row's fields.
    QMap<QString, QVariantMap> schemaOf(const QString& table)
    {
        qint32 index = -1;
        rpc::StreamPtr stream = admin_->GetTableSchema(table, nullptr, 1, index);
        EXPECT_NE(stream, nullptr);
        QMap<QString, QVariantMap> out;
        if (!stream)
            return out;
        dataset::ClientDataSet s;
        dataset::loadDataPacketXml(s, stream->readAll());
        for (s.first(); !s.eof(); s.next()) {
            QVariantMap row;
            for (const char* f : {"Field_id", "DATA_TYPE", "CHARACTER_MAXIMUM_LENGTH", "ISUnique", "ISList", "List_ID"})
                row.insert(QString::fromLatin1(f), s.value(QString::fromLatin1(f)));
            out.insert(s.value(QStringLiteral("COLUMN_NAME")).toString().toLower(), row);
        }
        return out;
    }
};

TEST_P(TableSchema, CreatedReadBackAndChanged)
{
    loginWithAllRights(1);
    ASSERT_TRUE(admin_->CreateTableSchema(QStringLiteral("Staff"),
                                          FieldList({{"Name", 0, 50, true, 0}, {"Age", 1, 0, false, 0},
                                                     {"Colour", 8, 0, false, 3}}),
                                          nullptr, 1))
        << admin_->ErrorMessage().toStdString();
    EXPECT_EQ(admin_->DCount(QStringLiteral("Table_List"), QStringLiteral("Table_Name='Staff'")), 1);
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Table_List"), QStringLiteral("Lists"), QStringLiteral("Table_Name='Staff'")),
              QStringLiteral("Colour;3"));
    EXPECT_EQ(admin_->DCount(QStringLiteral("secLog"), QStringLiteral("OP_Remarks='New  Table Created :Staff'")), 1);

    auto schema = schemaOf(QStringLiteral("Staff"));
    ASSERT_EQ(schema.size(), 3);
    EXPECT_EQ(schema[QStringLiteral("name")][QStringLiteral("CHARACTER_MAXIMUM_LENGTH")].toInt(), 50);
    EXPECT_TRUE(schema[QStringLiteral("name")][QStringLiteral("ISUnique")].toBool());
    EXPECT_TRUE(schema[QStringLiteral("colour")][QStringLiteral("ISList")].toBool());
    EXPECT_EQ(schema[QStringLiteral("colour")][QStringLiteral("List_ID")].toInt(), 3);
    EXPECT_EQ(schema[QStringLiteral("colour")][QStringLiteral("DATA_TYPE")].toString(), QStringLiteral("8"));

    sql(QStringLiteral("Insert Into Staff (Name, Age, Colour) Values ('Ali', 30, 'Red')"));
    // Drop Colour, rename Age to Years, widen Name, add Mail.
    ASSERT_TRUE(admin_->UpdateTableSchema(QStringLiteral("Staff"),
                                          FieldList({{"Name", 0, 80, true, 0}, {"Years", 1, 0, false, 0},
                                                     {"Mail", 0, 60, false, 0}}),
                                          QStringLiteral("Colour|Missing"), QStringLiteral("Age.Years"), nullptr, 1))
        << admin_->ErrorMessage().toStdString();
    schema = schemaOf(QStringLiteral("Staff"));
    EXPECT_EQ(schema.keys(), (QStringList{QStringLiteral("mail"), QStringLiteral("name"), QStringLiteral("years")}));
    EXPECT_EQ(schema[QStringLiteral("name")][QStringLiteral("CHARACTER_MAXIMUM_LENGTH")].toInt(), 80);
    EXPECT_TRUE(schema[QStringLiteral("name")][QStringLiteral("ISUnique")].toBool());
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Staff"), QStringLiteral("Years"), QStringLiteral("Name='Ali'")),
              QStringLiteral("30"));
    EXPECT_EQ(admin_->DCount(QStringLiteral("secLog"), QStringLiteral("OP_Remarks='Update Successfully to Table  :Staff'")), 1);
}

TEST_P(TableSchema, HostileNamesRunNothingAndRightsAreChecked)
{
    loginWithAllRights(1);
    EXPECT_FALSE(admin_->CreateTableSchema(QStringLiteral("T(x int);Drop Table secLog;--"),
                                           FieldList({{"A", 1, 0, false, 0}}), nullptr, 1));
    EXPECT_FALSE(admin_->CreateTableSchema(QStringLiteral("T2"), FieldList({{"A\" int);Drop Table secLog;--", 1, 0, false, 0}}),
                                           nullptr, 1));
    EXPECT_TRUE(admin_->CheckIfTableExist(isPostgres() ? QStringLiteral("seclog") : QStringLiteral("secLog")));
    EXPECT_FALSE(admin_->CheckIfTableExist(QStringLiteral("T2")));
    ASSERT_TRUE(admin_->CreateTableSchema(QStringLiteral("T3"), FieldList({{"A", 1, 0, false, 0}}), nullptr, 1));
    EXPECT_THROW(admin_->UpdateTableSchema(QStringLiteral("T3"), FieldList({{"A", 1, 0, false, 0}}),
                                           QStringLiteral("A;Drop Table secLog"), QString(), nullptr, 1),
                 rpc::RpcError);
    EXPECT_THROW(admin_->UpdateTableSchema(QStringLiteral("T3"), FieldList({{"A", 1, 0, false, 0}}), QString(),
                                           QStringLiteral("A.B';Drop Table secLog;--"), nullptr, 1),
                 rpc::RpcError);
    EXPECT_TRUE(admin_->CheckIfTableExist(isPostgres() ? QStringLiteral("seclog") : QStringLiteral("secLog")));

    loginAs(QStringLiteral("5|clerk|1|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|FALSE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE"));
    EXPECT_THROW(admin_->CreateTableSchema(QStringLiteral("T4"), FieldList({{"A", 1, 0, false, 0}}), nullptr, 5),
                 rpc::RpcError);
    EXPECT_THROW(admin_->FixAutoEmpty(QStringLiteral("T3"), nullptr, 5), rpc::RpcError);
    EXPECT_FALSE(admin_->CheckIfTableExist(QStringLiteral("T4")));
}

TEST_P(TableSchema, MigratedDataAndPicturesGoToStoredFiles)
{
    loginWithAllRights(7);
    ASSERT_TRUE(admin_->MigrateTableData(
        QStringLiteral("Cards"),
        QString::fromUtf8(FieldListXml({{"AutoNo", 1, 0, false, 0}, {"User_ID", 1, 0, false, 0},
                                        {"Print_count", 1, 0, false, 0}, {"Name", 0, 50, false, 0},
                                        {"Photo", 6, 0, false, 0}, {"Photo_1", 0, 2048, false, 0}})),
        nullptr, nullptr, 7))
        << admin_->ErrorMessage().toStdString();
    EXPECT_EQ(admin_->DCount(QStringLiteral("Table_List"), QStringLiteral("Table_Name='Cards'")), 1);
    sql(QStringLiteral("Insert Into Cards (AutoNo, Name) Values (41, 'Old')"));

    dataset::ClientDataSet rows;
    rows.setFields({NamedField("Name", FieldType::WideString, 50), NamedField("Photo", FieldType::Blob),
                    NamedField("AutoNo", FieldType::Int32)});
    rows.createDataSet();
    for (int i = 0; i < 250; ++i) {
        rows.append();
        rows.setValue(QStringLiteral("Name"), QStringLiteral("P%1").arg(i));
        // Rows without a picture insert fewer columns, between rows with one.
        if (i % 50 != 3)
            rows.setValue(QStringLiteral("Photo"), QByteArray("picture") + QByteArray::number(i));
        rows.setValue(QStringLiteral("AutoNo"), 999);
        rows.post();
    }
    rows.append();  // a blank row is skipped
    rows.post();
    const QByteArray packet = dataset::saveDataPacketXml(rows);
    auto data = rpc::BytesStream(packet);
    auto progress = std::make_shared<Recorder>();
    ASSERT_TRUE(admin_->MigrateTableData(QStringLiteral("Cards"), QString(), data, progress, 7))
        << admin_->ErrorMessage().toStdString();
    // The upload's bytes after its first block, then the 250 rows loaded: each
    // report is a round trip, so a quick load sends few.
    qint64 reported = 0;
    for (const QString& call : progress->calls)
        reported += call.toLongLong();
    EXPECT_EQ(reported, std::max<qint64>(0, packet.size() - 16384) + 250) << progress->calls.join(u' ').toStdString();
    EXPECT_LE(progress->calls.size(), 4) << progress->calls.join(u' ').toStdString();
    EXPECT_EQ(admin_->DCount(QStringLiteral("Cards"), QString()), 251);
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Cards"), QStringLiteral("AutoNo"), QStringLiteral("Name='P0'")),
              QStringLiteral("42"));
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Cards"), QStringLiteral("User_ID"), QStringLiteral("Name='P9'")),
              QStringLiteral("7"));
    const QString stored = admin_->DLookup(QStringLiteral("Cards"), QStringLiteral("Photo_1"), QStringLiteral("Name='P9'"));
    QFile file(appFolder() + QStringLiteral("Files/") + stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << stored.toStdString();
    EXPECT_EQ(file.readAll(), QByteArray("picture9"));
    EXPECT_EQ(admin_->DCount(QStringLiteral("Cards"), QStringLiteral("Name='P53' And Photo_1 Is Null")), 1);
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Cards"), QStringLiteral("AutoNo"), QStringLiteral("Name='P53'")),
              QStringLiteral("95"));
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Cards"), QStringLiteral("AutoNo"), QStringLiteral("Name='P54'")),
              QStringLiteral("96"));

    // A row the table refuses fails the whole load.
    dataset::ClientDataSet bad;
    bad.setFields({NamedField("Name", FieldType::WideString, 200)});
    bad.createDataSet();
    bad.append();
    bad.setValue(QStringLiteral("Name"), QString(isPostgres() ? 120 : 1, u'x'));
    bad.post();
    auto badData = rpc::BytesStream(dataset::saveDataPacketXml(bad));
    if (isPostgres()) {
        EXPECT_FALSE(admin_->MigrateTableData(QStringLiteral("Cards"), QString(), badData, nullptr, 7));
        EXPECT_EQ(admin_->DCount(QStringLiteral("Cards"), QString()), 251);
        EXPECT_EQ(admin_->DCount(QStringLiteral("secLog"), QStringLiteral("OP_Remarks='Migrate and New  Table Failed :Cards'")), 1);
    }
}

// The migration's client sends a binary packet; callers of the XML
// datapacket keep working. Both load the same rows the same way, across
// batch boundaries and rows whose column list changes (no picture).
TEST_P(TableSchema, BinaryAndXmlUploadsLoadTheSameRows)
{
    loginWithAllRights(7);
    dataset::ClientDataSet rows;
    rows.setFields({NamedField("Name", FieldType::WideString, 50), NamedField("Age", FieldType::WideString, 40),
                    NamedField("Joined", FieldType::DateTime), NamedField("Active", FieldType::Boolean),
                    NamedField("Photo", FieldType::Blob)});
    rows.createDataSet();
    for (int i = 0; i < 230; ++i) {
        rows.append();
        rows.setValue(QStringLiteral("Name"), QStringLiteral("N%1 \u0639\u0644\u064a").arg(i));
        rows.setValue(QStringLiteral("Age"), i % 7 == 0 ? QStringLiteral(" ") : QString::number(20 + i % 50));
        if (i % 5 != 0)
            rows.setValue(QStringLiteral("Joined"), QDateTime(QDate(2020, 1 + i % 12, 1 + i % 28), QTime(0, 0)));
        rows.setValue(QStringLiteral("Active"), i % 2 == 0);
        if (i % 30 != 4)
            rows.setValue(QStringLiteral("Photo"), QByteArray("picture") + QByteArray::number(i));
        rows.post();
        if (i == 100) {   // a blank row is skipped
            rows.append();
            rows.post();
        }
    }
    const QList<DesignedField> design{{"AutoNo", 7, 0, false, 0}, {"User_ID", 1, 0, false, 0}, {"Card_Date", 2, 0, false, 0},
                                      {"Print_count", 1, 0, false, 0}, {"Name", 0, 50, false, 0}, {"Age", 1, 0, false, 0},
                                      {"Joined", 2, 0, false, 0}, {"Active", 4, 0, false, 0}, {"Photo", 6, 0, false, 0},
                                      {"Photo_1", 0, 2048, false, 0}};
    const struct {
        const char* table;
        QByteArray packet;
    } uploads[] = {{"FromXml", dataset::saveDataPacketXml(rows)}, {"FromBinary", dataset::encodeDataSet(rows)}};
    for (const auto& u : uploads) {
        const QString table = QString::fromLatin1(u.table);
        ASSERT_TRUE(admin_->MigrateTableData(table, QString::fromUtf8(FieldListXml(design)), nullptr, nullptr, 7))
            << admin_->ErrorMessage().toStdString();
        ASSERT_TRUE(admin_->MigrateTableData(table, QString(), rpc::BytesStream(u.packet), nullptr, 7))
            << u.table << ": " << admin_->ErrorMessage().toStdString();
        EXPECT_EQ(admin_->DCount(table, QString()), 230) << u.table;
        EXPECT_EQ(admin_->DCount(table, QStringLiteral("Age Is Null")), 33) << u.table;
        EXPECT_EQ(admin_->DCount(table, QStringLiteral("Photo_1 Is Null")), 8) << u.table;
        EXPECT_EQ(admin_->DCount(table, QStringLiteral("User_ID = 7 And Print_count = 0")), 230) << u.table;
    }
    for (int i : {0, 4, 99, 101, 150, 229}) {
        const QString where = QStringLiteral("Name='N%1 \u0639\u0644\u064a'").arg(i);
        for (const char* column : {"AutoNo", "Age", "Joined", "Active"})
            EXPECT_EQ(admin_->DLookup(QStringLiteral("FromBinary"), QString::fromLatin1(column), where),
                      admin_->DLookup(QStringLiteral("FromXml"), QString::fromLatin1(column), where))
                << column << " of row " << i;
    }
    EXPECT_EQ(admin_->DLookup(QStringLiteral("FromBinary"), QStringLiteral("AutoNo"), QStringLiteral("Name Like 'N150 %'")),
              QStringLiteral("151"));
    const QString stored = admin_->DLookup(QStringLiteral("FromBinary"), QStringLiteral("Photo_1"), QStringLiteral("Name Like 'N229 %'"));
    QFile file(appFolder() + QStringLiteral("Files/") + stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << stored.toStdString();
    EXPECT_EQ(file.readAll(), QByteArray("picture229"));

    // A value the table refuses names its row and leaves nothing behind.
    dataset::ClientDataSet bad;
    bad.setFields({NamedField("Name", FieldType::WideString, 50), NamedField("Age", FieldType::WideString, 40)});
    bad.createDataSet();
    for (const char* age : {"1", "2", "thirty"}) {
        bad.append();
        bad.setValue(QStringLiteral("Name"), QStringLiteral("Late"));
        bad.setValue(QStringLiteral("Age"), QString::fromLatin1(age));
        bad.post();
    }
    EXPECT_FALSE(admin_->MigrateTableData(QStringLiteral("FromBinary"), QString(), rpc::BytesStream(dataset::encodeDataSet(bad)),
                                          nullptr, 7));
    EXPECT_TRUE(admin_->ErrorMessage().contains(u"Row 3")) << admin_->ErrorMessage().toStdString();
    EXPECT_EQ(admin_->DCount(QStringLiteral("FromBinary"), QStringLiteral("Name='Late'")), 0);

    // A packet cut short fails the load; the rows read before it are not kept.
    bad.last();
    bad.edit();
    bad.setValue(QStringLiteral("Age"), QStringLiteral("3"));
    bad.post();
    const QByteArray whole = dataset::encodeDataSet(bad);
    ASSERT_TRUE(admin_->MigrateTableData(QStringLiteral("Scratch"), QString::fromUtf8(FieldListXml(design)),
                                         rpc::BytesStream(whole), nullptr, 7))
        << admin_->ErrorMessage().toStdString();
    EXPECT_EQ(admin_->DCount(QStringLiteral("Scratch"), QStringLiteral("Name='Late'")), 3);
    EXPECT_FALSE(admin_->MigrateTableData(QStringLiteral("FromBinary"), QString(),
                                          rpc::BytesStream(whole.left(whole.size() - 8)), nullptr, 7));
    EXPECT_TRUE(admin_->ErrorMessage().contains(u"Invalid wire packet")) << admin_->ErrorMessage().toStdString();
    EXPECT_EQ(admin_->DCount(QStringLiteral("FromBinary"), QStringLiteral("Name='Late'")), 0);
    EXPECT_EQ(admin_->DCount(QStringLiteral("FromBinary"), QString()), 230);
}

TEST_P(TableSchema, PictureColumnsMoveToStoredFiles)
{
    loginWithAllRights(1);
    sql(QStringLiteral("Create Table Pics (Name varchar(20), Pic varbinary(max));"
                       "Insert Into Pics (Name, Pic) Values ('a', NULL);"
                       "Insert Into Table_List (Table_id, Table_Name) Values (5, 'Pics')"));
    sql(isPostgres() ? QStringLiteral("Insert Into Pics (Name, Pic) Values ('b', '\\x414243'::bytea)")
                     : QStringLiteral("Insert Into Pics (Name, Pic) Values ('b', X'414243')"));
    ASSERT_TRUE(admin_->UpgradeImageToArchive(QStringLiteral("Pics"), nullptr)) << admin_->ErrorMessage().toStdString();
    const QString stored = admin_->DLookup(QStringLiteral("Pics"), QStringLiteral("Pic_1"), QStringLiteral("Name='b'"));
    QFile file(appFolder() + QStringLiteral("Files/") + stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << stored.toStdString();
    EXPECT_EQ(file.readAll(), QByteArray("ABC"));
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Pics"), QStringLiteral("AutoNo"), QStringLiteral("Name='b'")), QStringLiteral("2"));
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Pics"), QStringLiteral("Pic"), QString()), QStringLiteral("0"));
}

TEST_P(TableSchema, FixAutoEmptyNumbersTheRowsWithoutANumber)
{
    loginWithAllRights(1);
    // Three identical rows: each gets a number of its own, in one statement.
    sql(QStringLiteral("Create Table Nums (AutoNo Integer, Name varchar(10));"
                       "Insert Into Nums (AutoNo, Name) Values (41, 'a');"
                       "Insert Into Nums (Name) Values ('b');Insert Into Nums (Name) Values ('b');"
                       "Insert Into Nums (Name) Values ('b')"));
    auto progress = std::make_shared<Recorder>();
    ASSERT_TRUE(admin_->FixAutoEmpty(QStringLiteral("Nums"), progress, 1)) << admin_->ErrorMessage().toStdString();
    EXPECT_EQ(progress->calls, (QStringList{"Reset:3", "Update:3"}));
    EXPECT_EQ(admin_->DCount(QStringLiteral("Nums"), QStringLiteral("AutoNo in (42, 43, 44)")), 3);
    EXPECT_EQ(admin_->DCount(QStringLiteral("Nums"), QStringLiteral("AutoNo = 42")), 1);

    // A failure is reported, not passed over.
    EXPECT_FALSE(admin_->FixAutoEmpty(QStringLiteral("Missing"), nullptr, 1));
    EXPECT_FALSE(admin_->ErrorMessage().isEmpty());

    progress->calls.clear();
    admin_->RepairDB(1, progress, true);
    EXPECT_EQ(progress->calls, (QStringList{"Reset:6", "Update:1:1", "Update:1:1", "Update:1:1"}));
}

TEST_P(TableSchema, SystemColumnsCannotBeDroppedOrRenamed)
{
    loginWithAllRights(1);
    const auto fields = WithSystemFields({{"Name", 0, 50, false, 0}});
    ASSERT_TRUE(admin_->CreateTableSchema(QStringLiteral("Guarded"), FieldList(fields), nullptr, 1))
        << admin_->ErrorMessage().toStdString();
    struct Case {
        const char* deleted;
        const char* renamed;
    };
    // Raw calls, as no designer would send them.
    for (const Case& c : {Case{"AutoNo", ""}, Case{"Name|print_count", ""}, Case{"[Exp_date]", ""},
                          Case{"", "[AutoNo].Number"}, Case{"", "Card_Date.Issued"}, Case{"", "[PImage2].Photo"},
                          Case{"", "[Name].Title|[User_ID].Who"}}) {
        SCOPED_TRACE(std::string(c.deleted) + " / " + c.renamed);
        EXPECT_FALSE(admin_->UpdateTableSchema(QStringLiteral("Guarded"), FieldList(fields), QString::fromLatin1(c.deleted),
                                               QString::fromLatin1(c.renamed), nullptr, 1));
        EXPECT_TRUE(admin_->ErrorMessage().contains(u"system field")) << admin_->ErrorMessage().toStdString();
    }
    const auto schema = schemaOf(QStringLiteral("Guarded"));
    for (const char* name : {"autono", "user_id", "card_date", "exp_date", "print_count", "pimage2", "name"})
        EXPECT_TRUE(schema.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(admin_->DCount(QStringLiteral("secLog"), QStringLiteral("OP_Remarks='Update Failed to Table:Guarded'")), 7);

    // The picture columns are the operator's to drop.
    QList<DesignedField> withoutPicture = fields;
    withoutPicture.removeIf([](const DesignedField& f) { return QLatin1String(f.name) == u"PImage"; });
    ASSERT_TRUE(admin_->UpdateTableSchema(QStringLiteral("Guarded"), FieldList(withoutPicture), QStringLiteral("PImage"),
                                          QString(), nullptr, 1))
        << admin_->ErrorMessage().toStdString();
    EXPECT_FALSE(schemaOf(QStringLiteral("Guarded")).contains(QStringLiteral("pimage")));
}

TEST_P(TableSchema, FailedCreateOrLoadLeavesNothingAndARetrySucceeds)
{
    loginWithAllRights(1);
    // Two columns of one name: the create fails and registers nothing.
    EXPECT_FALSE(admin_->CreateTableSchema(QStringLiteral("Twice"),
                                           FieldList(WithSystemFields({{"Name", 0, 20, false, 0}, {"name", 1, 0, false, 0}})),
                                           nullptr, 1));
    EXPECT_FALSE(admin_->ErrorMessage().isEmpty());
    EXPECT_FALSE(admin_->CheckIfTableExist(QStringLiteral("Twice")));
    EXPECT_EQ(admin_->DCount(QStringLiteral("Table_List"), QStringLiteral("Table_Name='Twice'")), 0);
    EXPECT_EQ(admin_->DCount(QStringLiteral("secLog"), QStringLiteral("OP_Remarks like 'New  Table Created :Twice%'")), 0);

    // A migration whose rows hold text in a numeric column: no table, no row.
    const QString design = QString::fromUtf8(FieldListXml(WithSystemFields({{"Name", 0, 20, false, 0}, {"Age", 1, 0, false, 0}})));
    const auto rows = [](const char* badAge) {
        dataset::ClientDataSet data;
        data.setFields({NamedField("Name", FieldType::WideString, 20), NamedField("Age", FieldType::WideString, 10),
                        NamedField("AutoNo", FieldType::Int32)});
        data.createDataSet();
        for (const char* age : {"30", "", badAge}) {
            data.append();
            data.setValue(QStringLiteral("Name"), QStringLiteral("N") + QString::fromLatin1(age));
            data.setValue(QStringLiteral("Age"), QString::fromLatin1(age));
            data.setValue(QStringLiteral("AutoNo"), 5);
            data.post();
        }
        data.append();  // blank: skipped
        data.setValue(QStringLiteral("Name"), QStringLiteral("  "));
        data.post();
        return rpc::BytesStream(dataset::saveDataPacketXml(data));
    };
    EXPECT_FALSE(admin_->MigrateTableData(QStringLiteral("People"), design, rows("thirty"), nullptr, 1));
    EXPECT_TRUE(admin_->ErrorMessage().contains(u"thirty")) << admin_->ErrorMessage().toStdString();
    EXPECT_FALSE(admin_->CheckIfTableExist(QStringLiteral("People")));
    EXPECT_EQ(admin_->DCount(QStringLiteral("Table_List"), QStringLiteral("Table_Name='People'")), 0);
    EXPECT_EQ(admin_->DCount(QStringLiteral("secLog"), QStringLiteral("OP_Remarks='Migrate and New  Table Failed :People'")), 1);

    // SQL text in place of a field list runs nothing.
    EXPECT_FALSE(admin_->MigrateTableData(QStringLiteral("People"), QStringLiteral("Create Table People (A int)"), nullptr,
                                          nullptr, 1));
    EXPECT_FALSE(admin_->CheckIfTableExist(QStringLiteral("People")));

    // The retry creates, registers and loads; every row has its own AutoNo.
    ASSERT_TRUE(admin_->MigrateTableData(QStringLiteral("People"), design, rows("41"), nullptr, 1))
        << admin_->ErrorMessage().toStdString();
    EXPECT_EQ(admin_->DCount(QStringLiteral("Table_List"), QStringLiteral("Table_Name='People'")), 1);
    EXPECT_EQ(admin_->DCount(QStringLiteral("People"), QString()), 3);
    EXPECT_EQ(admin_->DCount(QStringLiteral("People"), QStringLiteral("AutoNo in (1, 2, 3)")), 3);
    EXPECT_EQ(admin_->DCount(QStringLiteral("People"), QStringLiteral("Age Is Null")), 1);
    EXPECT_FALSE(schemaOf(QStringLiteral("People")).isEmpty());
}

// A binary packet's values in forms the migration's client does not write
// (whole numbers) load as the XML datapacket of the same rows loads them; a
// row the table refuses (a unique column's value twice) fails the load,
// naming the rows written with it, and keeps none of them.
TEST_P(TableSchema, BinaryValuesInOtherFormsAndRefusedRows)
{
    loginWithAllRights(1);
    const auto fields = WithSystemFields({{"Code", 0, 20, true, 0}, {"Age", 1, 0, false, 0}, {"Note", 0, 40, false, 0}});
    for (const char* table : {"CodedBin", "CodedXml"})
        ASSERT_TRUE(admin_->CreateTableSchema(QString::fromLatin1(table), FieldList(fields), nullptr, 1))
            << admin_->ErrorMessage().toStdString();
    const auto fill = [](dataset::ClientDataSet& data, int count, int repeatAt) {
        data.setFields({NamedField("Code", FieldType::WideString, 20), NamedField("Age", FieldType::Int32),
                        NamedField("Note", FieldType::Int64)});
        data.createDataSet();
        for (int i = 1; i <= count; ++i) {
            data.append();
            data.setValue(QStringLiteral("Code"), QStringLiteral("C%1").arg(i == repeatAt ? 3 : i));
            data.setValue(QStringLiteral("Age"), i % 9 == 0 ? QVariant() : QVariant(i - 50));
            data.setValue(QStringLiteral("Note"), qint64(i) * 10000000000LL);
            data.post();
        }
    };
    dataset::ClientDataSet good;
    fill(good, 150, 0);
    ASSERT_TRUE(admin_->MigrateTableData(QStringLiteral("CodedBin"), QString(),
                                         rpc::BytesStream(dataset::encodeDataSet(good)), nullptr, 1))
        << admin_->ErrorMessage().toStdString();
    ASSERT_TRUE(admin_->MigrateTableData(QStringLiteral("CodedXml"), QString(),
                                         rpc::BytesStream(dataset::saveDataPacketXml(good)), nullptr, 1))
        << admin_->ErrorMessage().toStdString();
    for (const char* code : {"C1", "C9", "C77", "C150"})
        for (const char* column : {"Age", "Note", "AutoNo"}) {
            const QString criteria = QStringLiteral("Code='%1'").arg(QString::fromLatin1(code));
            EXPECT_EQ(admin_->DLookup(QStringLiteral("CodedBin"), QString::fromLatin1(column), criteria),
                      admin_->DLookup(QStringLiteral("CodedXml"), QString::fromLatin1(column), criteria))
                << code << " " << column;
        }
    EXPECT_EQ(admin_->DLookup(QStringLiteral("CodedBin"), QStringLiteral("Age"), QStringLiteral("Code='C77'")),
              QStringLiteral("27"));
    EXPECT_EQ(admin_->DCount(QStringLiteral("CodedBin"), QStringLiteral("Age Is Null")), 16);

    // Row 140 repeats row 3's code: the load fails and row 1 is gone too.
    dataset::ClientDataSet repeated;
    fill(repeated, 150, 140);
    EXPECT_FALSE(admin_->MigrateTableData(QStringLiteral("CodedBin"), QString(),
                                          rpc::BytesStream(dataset::encodeDataSet(repeated)), nullptr, 1));
    EXPECT_TRUE(admin_->ErrorMessage().contains(u"Rows ")) << admin_->ErrorMessage().toStdString();
    EXPECT_EQ(admin_->DCount(QStringLiteral("CodedBin"), QString()), 150);
}

TEST_P(TableSchema, PictureArchiveKeepsEachRowsAutoNo)
{
    loginWithAllRights(1);
    sql(QStringLiteral("Create Table Kept (AutoNo Integer, Name varchar(20), Pic varbinary(max));"
                       "Insert Into Kept (AutoNo, Name) Values (7, 'a');"
                       "Insert Into Kept (AutoNo, Name) Values (9, 'b');"
                       "Insert Into Kept (Name) Values ('c');"
                       "Insert Into Table_List (Table_id, Table_Name) Values (6, 'Kept')"));
    sql(isPostgres() ? QStringLiteral("Update Kept Set Pic = '\\x58595A'::bytea Where Name = 'b'")
                     : QStringLiteral("Update Kept Set Pic = X'58595A' Where Name = 'b'"));
    ASSERT_TRUE(admin_->UpgradeImageToArchive(QStringLiteral("Kept"), nullptr)) << admin_->ErrorMessage().toStdString();
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Kept"), QStringLiteral("AutoNo"), QStringLiteral("Name='a'")), QStringLiteral("7"));
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Kept"), QStringLiteral("AutoNo"), QStringLiteral("Name='b'")), QStringLiteral("9"));
    EXPECT_EQ(admin_->DLookup(QStringLiteral("Kept"), QStringLiteral("AutoNo"), QStringLiteral("Name='c'")), QStringLiteral("10"));
    const QString stored = admin_->DLookup(QStringLiteral("Kept"), QStringLiteral("Pic_1"), QStringLiteral("Name='b'"));
    QFile file(appFolder() + QStringLiteral("Files/") + stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << stored.toStdString();
    EXPECT_EQ(file.readAll(), QByteArray("XYZ"));
}

TEST_P(TableSchema, MissingTableGivesAnEmptySchema)
{
    loginWithAllRights(1);
    qint32 index = -1;
    rpc::StreamPtr stream;
    ASSERT_NO_THROW(stream = admin_->GetTableSchema(QStringLiteral("NoSuchTable"), nullptr, 1, index));
    ASSERT_NE(stream, nullptr);
    dataset::ClientDataSet s;
    dataset::loadDataPacketXml(s, stream->readAll());
    EXPECT_EQ(s.recordCount(), 0);
    EXPECT_GE(s.fieldIndex(QStringLiteral("COLUMN_NAME")), 0);
    EXPECT_TRUE(admin_->FreeFileList(index));
}

INSTANTIATE_TEST_SUITE_P(Engines, TableSchema, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
} // namespace prismara::testing
