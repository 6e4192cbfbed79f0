// Schema files turned into the field lists of the table forms, and
// datapacket files copied into a form's dataset.
#include "common/tableop/TableOperation.h"
#include "tests/support/AppFolderFixture.h"
#include "framework/core/AppPaths.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"
#include "platform/dataset/DataSetError.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace prismara;
using dataset::ClientDataSet;
using dataset::FieldDef;
using dataset::FieldType;

namespace {

using FieldListFilesTest = AppFolderTest;

// The field-definition dataset of a table form.
void makeFieldDefs(ClientDataSet& ds)
{
    // This sets the columns but does not open the dataset. Callers that want rows in it call
    // createDataSet themselves, and one test leaves that out on purpose.
    ds.setFields({{QStringLiteral("Field_ID"), FieldType::Int32},
                  {QStringLiteral("Field_name"), FieldType::WideString, 32},
                  {QStringLiteral("Data_type"), FieldType::UInt16},
                  {QStringLiteral("FSize"), FieldType::Int32},
                  {QStringLiteral("ISIMAge"), FieldType::Boolean},
                  {QStringLiteral("Design_order"), FieldType::Int32},
                  {QStringLiteral("ISList"), FieldType::Boolean},
                  {QStringLiteral("List_ID"), FieldType::Int16},
                  {QStringLiteral("IsParentF"), FieldType::Boolean},
                  {QStringLiteral("ISColor"), FieldType::Boolean},
                  {QStringLiteral("Duplicate"), FieldType::UInt16}});
}

// One row for writeSchema. The ADO type is a number held as text, the domain is null unless given,
// and the defaults describe a plain column that is neither unique nor a list.
struct SchemaColumn {
    const char* name;
    const char* adoType;
    QVariant length;
    QVariant domain = {};
    bool unique = false;
    bool list = false;
    int listId = 0;
};

// A schema file as the server hands it out; the two newer flags optional.
QString writeSchema(const QString& folder, const QList<SchemaColumn>& columns, bool withNewerFlags = true)
{
    QList<FieldDef> fields = {{QStringLiteral("DOMAIN_NAME"), FieldType::WideString, 60},
                              {QStringLiteral("COLUMN_NAME"), FieldType::WideString, 30},
                              {QStringLiteral("DATA_TYPE"), FieldType::WideString, 30},
                              {QStringLiteral("CHARACTER_MAXIMUM_LENGTH"), FieldType::Int32},
                              {QStringLiteral("ISList"), FieldType::Boolean},
                              {QStringLiteral("List_ID"), FieldType::Int16},
                              {QStringLiteral("IsParentF"), FieldType::Boolean}};
    // Without the flags the two columns are absent from the file altogether, which is not the same
    // as being there with a null or false value.
    if (withNewerFlags)
        fields << FieldDef{QStringLiteral("ISColor"), FieldType::Boolean}
               << FieldDef{QStringLiteral("ISUnique"), FieldType::Boolean};
    ClientDataSet s;
    s.setFields(fields);
    s.createDataSet();
    for (const SchemaColumn& c : columns) {
        s.append();
        s.setValue(QStringLiteral("DOMAIN_NAME"), c.domain);
        s.setValue(QStringLiteral("COLUMN_NAME"), QString::fromUtf8(c.name));
        s.setValue(QStringLiteral("DATA_TYPE"), QString::fromLatin1(c.adoType));
        s.setValue(QStringLiteral("CHARACTER_MAXIMUM_LENGTH"), c.length);
        s.setValue(QStringLiteral("ISList"), c.list);
        s.setValue(QStringLiteral("List_ID"), c.listId);
        s.setValue(QStringLiteral("IsParentF"), false);
        if (withNewerFlags) {
            // ISColor takes the value of the list flag, so a list column carries both. The checks
            // on ISColor therefore compare with column.list.
            s.setValue(QStringLiteral("ISColor"), c.list);
            s.setValue(QStringLiteral("ISUnique"), c.unique);
        }
        s.post();
    }
    // The name is fixed, so a second call with the same folder replaces the first schema.
    const QString file = folder + QStringLiteral("/schema.xml");
    dataset::saveDataPacketXmlFile(s, file);
    return file;
}

// Moves the dataset's cursor to the given row before reading and leaves it there. Rows count from
// 1, so loops that start at 0 pass i + 1.
QVariant at(ClientDataSet& ds, int row, const char* field)
{
    ds.setRecNo(row);
    return ds.value(QString::fromLatin1(field));
}

} // namespace

TEST_F(FieldListFilesTest, SchemaColumnsBecomeFieldDefinitions)
{
    // The ADO type alone does not settle the kind of field. Type 200 gives plain text (0) at
    // length 50, an image at length 2048, and a list (8) once the list flag is set. Type 135 gives
    // a date (2), or a time (3) when the domain is "Time".
    const struct Case {
        SchemaColumn column;
        int dataType;
        bool image;
    } cases[] = {
        {{"Photo", "200", 2048}, 0, true},
        {{"Sign", "202", 254}, 0, true},
        {{"Name_a", "200", 50, {}, true}, 0, false},
        {{"Age", "3", 0}, 1, false},
        {{"Salary", "6", 0}, 1, false},
        {{"Active", "11", 0}, 4, false},
        {{"Starts", "134", 0}, 3, false},
        {{"Born", "7", 0}, 2, false},
        {{"Card_No", "140", 0}, 5, false},
        {{"Picture", "128", 0}, 6, false},
        {{"Height", "131", 0}, 11, false},
        {{"Weight", "5", 0}, 11, false},       // the ADO name of a double is "numeric" too
        {{"Stamp", "135", 0, QStringLiteral("Date")}, 2, false},   // a date-time column with a date domain
        {{"Joined", "135", 0}, 2, false},    // a designed date, kept in a date-time column
        {{"Clock", "135", 0, QStringLiteral("Time")}, 3, false},   // unless its domain says time
        {{"City", "200", 1024, {}, false, true, 4}, 8, false},     // a list whatever its storage
        {{"Guid", "72", 0}, 100, false},
    };
    // All cases go into one schema file, so a single conversion covers them and the order of the
    // result can be checked as well.
    QList<SchemaColumn> columns;
    for (const Case& c : cases)
        columns << c.column;

    TTable_Operation op;
    op.SchemaFileName = writeSchema(folder(), columns);
    ClientDataSet defs;
    makeFieldDefs(defs);
    defs.createDataSet();
    defs.append();   // a row from an earlier table goes
    defs.setValue(QStringLiteral("Field_name"), QStringLiteral("Old"));
    defs.post();

    QString file;
    op.SchemaToFieldList(defs, file);
    // The conversion leaves the target closed; its result is in the file whose path came back, and
    // that is what gets loaded below.
    EXPECT_FALSE(defs.isActive());
    ASSERT_TRUE(file.startsWith(TempFolder())) << file.toStdString();
    ASSERT_TRUE(file.endsWith(QStringLiteral(".Xml")));

    ClientDataSet back;
    dataset::loadDataPacketXmlFile(back, file);
    // 17 cases must give 17 rows. An 18th would mean that the "Old" row had survived.
    ASSERT_EQ(back.recordCount(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.column.name);
        const int row = i + 1;
        EXPECT_EQ(at(back, row, "Field_name").toString(), QString::fromUtf8(c.column.name));
        EXPECT_EQ(at(back, row, "Data_type").toInt(), c.dataType);
        EXPECT_EQ(at(back, row, "ISIMAge").toBool(), c.image);
        // The variants are compared directly because toInt() would also turn a missing size into
        // 0, the length most cases have.
        EXPECT_EQ(at(back, row, "FSize"), QVariant(c.column.length.toInt()));
        // Design_order and Field_ID are both numbered from 1 in the order of the schema rows.
        EXPECT_EQ(at(back, row, "Design_order").toInt(), row);
        EXPECT_EQ(at(back, row, "Field_ID").toInt(), row);
        EXPECT_EQ(at(back, row, "ISList").toBool(), c.column.list);
        EXPECT_EQ(at(back, row, "List_ID").toInt(), c.column.listId);
        EXPECT_EQ(at(back, row, "ISColor").toBool(), c.column.list);
        // Duplicate is the reverse of ISUnique: the unique Name_a gets 0, the other columns get 1.
        EXPECT_EQ(at(back, row, "Duplicate").toInt(), c.column.unique ? 0 : 1);
    }
}

TEST_F(FieldListFilesTest, OlderSchemaWithoutFlagsLeavesThemUntouched)
{
    TTable_Operation op;
    op.SchemaFileName = writeSchema(folder(), {{"Name", "200", 40}}, false);
    ClientDataSet defs;
    makeFieldDefs(defs);
    QString file;
    op.SchemaToFieldList(defs, file);   // the target needs no opening first
    EXPECT_TRUE(file.startsWith(TempFolder()));
    ClientDataSet back;
    dataset::loadDataPacketXmlFile(back, file);
    ASSERT_EQ(back.recordCount(), 1);
    // Null has to be told apart from 0 here, since 0 marks a unique column and toInt() would
    // return it for a null as well.
    EXPECT_TRUE(at(back, 1, "Duplicate").isNull());
    EXPECT_TRUE(at(back, 1, "ISColor").isNull());
}

TEST_F(FieldListFilesTest, DesignedFieldsSurviveTheTripThroughASchemaFile)
{
    // What the designer uploads comes back as the same kinds of field.
    ClientDataSet designed;
    makeFieldDefs(designed);
    designed.createDataSet();
    // Size is given for the text field alone; the others pass a null variant. Name_a is also the
    // one row with duplicate 0, so the unique flag is seen in both states after the trip.
    const struct { const char* name; int code; QVariant size; int duplicate; } rows[] = {
        {"Name_a", 0, 60, 0}, {"Age", 1, {}, 1}, {"Born", 2, {}, 1}, {"Starts", 3, {}, 1}, {"Active", 4, {}, 1},
        {"Serial", 5, {}, 1}, {"Photo", 6, {}, 1}, {"City", 8, {}, 1}, {"Height", 11, {}, 1},
    };
    int order = 0;
    for (const auto& r : rows) {
        designed.append();
        // The increment happens here, and Design_order below reuses the new value. Setting
        // Design_order first would leave it one behind Field_ID.
        designed.setValue(QStringLiteral("Field_ID"), ++order);
        designed.setValue(QStringLiteral("Field_name"), QString::fromLatin1(r.name));
        designed.setValue(QStringLiteral("Data_type"), r.code);
        designed.setValue(QStringLiteral("FSize"), r.size);
        designed.setValue(QStringLiteral("Design_order"), order);
        designed.setValue(QStringLiteral("Duplicate"), r.duplicate);
        // Code 8 is the list kind, so City alone gets a list number. ISList itself is not filled
        // in; the kind has to follow from the code.
        designed.setValue(QStringLiteral("List_ID"), r.code == 8 ? 3 : 0);
        designed.post();
    }
    // The index decides the order in which the rows are walked. It agrees with the order of
    // insertion here because order counts up from 1.
    designed.setIndexFieldNames(QStringLiteral("Design_order"));
    TTable_Operation op;
    // These calls build on each other: LoadFieldList makes the schema rows and picks
    // SchemaFileName, SaveSchemaToFile writes that file, and SchemaToFieldList below reads it
    // again through the same op.
    op.LoadFieldList(&designed);
    op.SaveSchemaToFile();

    ClientDataSet defs;
    makeFieldDefs(defs);
    QString file;
    op.SchemaToFieldList(defs, file);
    ClientDataSet back;
    dataset::loadDataPacketXmlFile(back, file);
    ASSERT_EQ(back.recordCount(), int(std::size(rows)));
    // The schema lists the columns in reverse order of design.
    for (int i = 0; i < int(std::size(rows)); ++i) {
        // With 9 rows, i = 0 is compared with rows[8], Height, and i = 8 with rows[0], Name_a.
        const auto& r = rows[std::size(rows) - 1 - i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(at(back, i + 1, "Field_name").toString(), QString::fromLatin1(r.name));
        EXPECT_EQ(at(back, i + 1, "Data_type").toInt(), r.code);
        EXPECT_EQ(at(back, i + 1, "Duplicate").toInt(), r.duplicate);
    }
}

TEST_F(FieldListFilesTest, MissingSchemaFileIsAnError)
{
    TTable_Operation op;
    op.SchemaFileName = folder() + QStringLiteral("none.xml");
    ClientDataSet defs;
    makeFieldDefs(defs);
    // Starts out non-empty so that the last check proves the path was cleared although the call
    // threw. A caller that catches the error is not left with an old file name.
    QString file = QStringLiteral("stale");
    EXPECT_THROW(op.SchemaToFieldList(defs, file), dataset::DataSetError);
    EXPECT_TRUE(file.isEmpty());
}

TEST_F(FieldListFilesTest, CopyFillsOnlyTheFieldsBothHave)
{
    ClientDataSet source;
    // "CODE" here and "Code" in the target must match, so field names are paired without regard to
    // case. "OnlyInSource" has no partner and is dropped.
    source.setFields({{QStringLiteral("CODE"), FieldType::Int32},
                      {QStringLiteral("Name"), FieldType::WideString, 20},
                      {QStringLiteral("OnlyInSource"), FieldType::WideString, 10}});
    source.createDataSet();
    for (int i = 1; i <= 3; ++i) {
        source.append();
        source.setValue(QStringLiteral("CODE"), i);
        // Arabic text makes the trip through two XML files, so a loss of non-ASCII characters
        // would show in the check of row 3.
        source.setValue(QStringLiteral("Name"), QStringLiteral("اسم %1").arg(i));
        source.setValue(QStringLiteral("OnlyInSource"), QStringLiteral("x"));
        source.post();
    }
    const QString sourceFile = folder() + QStringLiteral("source.xml");
    dataset::saveDataPacketXmlFile(source, sourceFile);

    ClientDataSet target;
    target.setFields({{QStringLiteral("Code"), FieldType::Int32},
                      {QStringLiteral("Name"), FieldType::WideString, 20},
                      {QStringLiteral("Note"), FieldType::WideString, 20}});
    target.createDataSet();
    target.append();
    // This row must be gone afterwards: the copy replaces the target's rows, giving 3 records and
    // not 4.
    target.setValue(QStringLiteral("Code"), 99);
    target.post();

    TTable_Operation op;
    QString file;
    op.CopyXmlToDataSet(sourceFile, target, file);
    EXPECT_FALSE(target.isActive());
    ClientDataSet back;
    dataset::loadDataPacketXmlFile(back, file);
    ASSERT_EQ(back.recordCount(), 3);
    // The three fields are the target's own: Code, Name and Note. The source adds none, and Note
    // stays null because nothing in the source fills it.
    EXPECT_EQ(back.fieldCount(), 3);
    EXPECT_EQ(at(back, 1, "Code").toInt(), 1);
    EXPECT_EQ(at(back, 3, "Name").toString(), QStringLiteral("اسم 3"));
    EXPECT_TRUE(at(back, 2, "Note").isNull());
}
