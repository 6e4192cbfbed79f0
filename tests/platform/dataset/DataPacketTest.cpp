/*
 * Checks that datasets and deltas survive both packet forms, XML and the wire encoding, and that
 * damaged packets are refused with DataSetError. makeAllTypes fills a dataset with values that are
 * easy to lose in writing or reading, and expectSameData walks the original and the copy side by
 * side. Its two rows are appended, so they count as inserts in the change log until mergeChangeLog
 * is called; the delta tests call it first and then make the changes they want to see.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/WirePacket.h"
#include "tests/platform/dataset/EveryFieldType.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

using namespace prismara::dataset;
using namespace prismara::dataset::testing;

namespace {

// One field of every type, a field name that is no XML name, and two rows:
// one full of awkward values, one all null.
void makeAllTypes(ClientDataSet& ds)
{
    // The required field is W, which is why the nearly empty second row still has to give it a
    // value. Card No contains a space, and RowState has the same name as the attribute
    // DeltaRoundTrip puts on ROW elements by hand.
    QList<FieldDef> fields = EveryFieldType();
    fields[1].required = true;
    fields.append(FieldDef{QStringLiteral("Card No"), FieldType::WideString, 8});
    fields.append(FieldDef{QStringLiteral("RowState"), FieldType::Int32});
    ds.setFields(fields);
    ds.createDataSet();
    ds.params().insert(QStringLiteral("LCID"), QStringLiteral("1025"));
    ds.append();
    // These are the characters XML must escape in text or attributes. The next value adds
    // right-to-left letters and a double space that must not shrink to one.
    ds.setValue(QStringLiteral("S"), QStringLiteral("a<b>&\"c'"));
    ds.setValue(QStringLiteral("W"), QStringLiteral("محمد  علي"));
    ds.setValue(QStringLiteral("I2"), -32768);
    ds.setValue(QStringLiteral("U2"), 65535);
    ds.setValue(QStringLiteral("I4"), 2147483647);
    // The size of this number is 2^53 + 1, which a double cannot hold; a detour through double
    // would change its last digit.
    ds.setValue(QStringLiteral("I8"), Q_INT64_C(-9007199254740993));
    ds.setValue(QStringLiteral("Auto"), 5);
    // The sum is not exactly 0.3, so it comes back equal only if it is written with enough digits.
    ds.setValue(QStringLiteral("D"), 0.1 + 0.2);
    ds.setValue(QStringLiteral("M"), 1234.56);
    // Given as text because its 18 digits are more than a double can keep.
    ds.setValue(QStringLiteral("B"), QStringLiteral("-12345678901234.5678"));
    ds.setValue(QStringLiteral("Flag"), true);
    ds.setValue(QStringLiteral("Day"), QDate(1999, 12, 31));
    ds.setValue(QStringLiteral("At"), QTime(23, 59, 58, 123));
    ds.setValue(QStringLiteral("Stamp"), QDateTime(QDate(2024, 2, 29), QTime(8, 5, 3, 7)));
    // The length is passed because the first byte is zero and would otherwise end the string.
    ds.setValue(QStringLiteral("Bin"), QByteArray("\x00\x01\xff\n", 4));
    // An XML reader turns raw line breaks and tabs inside an attribute into spaces, so these
    // return unchanged only if they are written in escaped form.
    ds.setValue(QStringLiteral("Note"), QStringLiteral("line 1\nline\t2\r\n  end "));
    ds.setValue(QStringLiteral("Pic"), QByteArray(3000, '\x7f'));
    ds.setValue(QStringLiteral("Card No"), QStringLiteral("A-1"));
    ds.setValue(QStringLiteral("RowState"), 4);
    ds.post();
    ds.append();
    ds.setValue(QStringLiteral("W"), QString());   // empty, not null
    ds.post();
}

// Moves the current record of both datasets. Equal field lists and record counts are asserted
// first, so the shared index and the single eof test hold for both. Null is compared on its own as
// well, so an empty text that comes back as null fails.
void expectSameData(ClientDataSet& a, ClientDataSet& b)
{
    ASSERT_EQ(a.storedFields(), b.storedFields());
    ASSERT_EQ(a.recordCount(), b.recordCount());
    a.first();
    b.first();
    while (!a.eof()) {
        for (int i = 0; i < a.fieldCount(); ++i) {
            const QVariant x = a.value(i), y = b.value(i);
            EXPECT_TRUE(sameValue(x, y)) << a.fields()[i].name.toStdString() << ": "
                                         << x.toString().toStdString() << " vs " << y.toString().toStdString();
            EXPECT_EQ(x.isNull(), y.isNull()) << a.fields()[i].name.toStdString();
        }
        a.next();
        b.next();
    }
}

} // namespace

TEST(DataPacketXml, RoundTripKeepsEveryTypeAndValue)
{
    ClientDataSet ds;
    makeAllTypes(ds);
    const QByteArray xml = saveDataPacketXml(ds);
    ClientDataSet back;
    loadDataPacketXml(back, xml);
    expectSameData(ds, back);
    EXPECT_EQ(back.params().value(QStringLiteral("LCID")).toString(), QStringLiteral("1025"));
    // Loaded rows are no changes, although the rows of ds were still pending inserts when it was
    // saved.
    EXPECT_EQ(back.changeCount(), 0);
    EXPECT_EQ(back.fieldDef(QStringLiteral("W")).size, 32);
    EXPECT_TRUE(back.fieldDef(QStringLiteral("W")).required);
    EXPECT_EQ(back.fieldDef(QStringLiteral("B")).decimals, 4);
    // Saving the loaded copy gives the same bytes.
    EXPECT_EQ(saveDataPacketXml(back), xml);
}

TEST(DataPacketXml, ReadsAHandWrittenPacket)
{
    const QByteArray xml = R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="Field_id" fieldtype="i4"/>
<FIELD attrname="Data_type" fieldtype="ui2"/>
<FIELD attrname="Field_name" fieldtype="string.uni" WIDTH="64"/>
<FIELD attrname="FSize" fieldtype="i4"/>
<FIELD attrname="ISIMAge" fieldtype="boolean"/>
<FIELD attrname="Design_order" fieldtype="i4"/>
<FIELD attrname="Price" fieldtype="r8" SUBTYPE="Money"/>
<FIELD attrname="Born" fieldtype="date"/>
<FIELD attrname="Memo" fieldtype="bin.hex" SUBTYPE="Text"/>
</FIELDS><PARAMS DEFAULT_ORDER="1" LCID="1033"/></METADATA>
<ROWDATA>
<ROW Field_id="1" Data_type="0" Field_name="Name_A" ISIMAge="FALSE" Design_order="2" Price="9.5" Born="20010203" Memo="hi"/>
<ROW Field_id="2" Data_type="6" Field_name="Photo" FSize="2048" ISIMAge="TRUE" Design_order="1"/>
</ROWDATA></DATAPACKET>)";
    ClientDataSet ds;
    loadDataPacketXml(ds, xml);
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.fieldDef(QStringLiteral("field_name")).type, FieldType::WideString);
    // WIDTH counts bytes and a wide character takes two, so 64 becomes 32.
    EXPECT_EQ(ds.fieldDef(QStringLiteral("field_name")).size, 32);
    EXPECT_EQ(ds.fieldDef(QStringLiteral("Price")).type, FieldType::Money);
    EXPECT_EQ(ds.fieldDef(QStringLiteral("Memo")).type, FieldType::Memo);
    EXPECT_EQ(ds.value(QStringLiteral("Born")).toDate(), QDate(2001, 2, 3));
    // The first row has no FSize attribute, and a missing attribute reads as null.
    EXPECT_TRUE(ds.value(QStringLiteral("FSize")).isNull());
    // The second row has Design_order 1 and the first has 2, so the index brings Photo to the
    // front.
    ds.setIndexFieldNames(QStringLiteral("Design_order"));
    ds.first();
    EXPECT_EQ(ds.value(QStringLiteral("Field_name")).toString(), QStringLiteral("Photo"));
    EXPECT_TRUE(ds.value(QStringLiteral("ISIMAge")).toBool());
    EXPECT_EQ(ds.value(QStringLiteral("Data_type")).toInt(), 6);
}

TEST(DataPacketXml, MalformedPacketsAreRefused)
{
    // Left open after the metadata, so that each case can add its own faulty rest. The cases that
    // need other fields write the whole packet.
    const QByteArray head = R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="A" fieldtype="i4"/></FIELDS></METADATA>)";
    const struct { const char* name; QByteArray xml; } cases[] = {
        {"not xml", "hello"},
        {"unclosed", head + "<ROWDATA><ROW A=\"1\">"},
        {"wrong root", "<TABLE/>"},
        {"no fields", "<DATAPACKET><METADATA><FIELDS/></METADATA><ROWDATA/></DATAPACKET>"},
        {"no rowdata", head + "</DATAPACKET>"},
        {"bad number", head + "<ROWDATA><ROW A=\"x1\"/></ROWDATA></DATAPACKET>"},
        {"out of range", head + "<ROWDATA><ROW A=\"99999999999\"/></ROWDATA></DATAPACKET>"},
        {"unknown type", "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"nested\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>"},
        {"duplicate field", "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/><FIELD attrname=\"a\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>"},
        {"stray element", head + "<ROWDATA><X/></ROWDATA></DATAPACKET>"},
        {"trailing garbage", head + "<ROWDATA/></DATAPACKET><more/>"},
    };
    for (const auto& c : cases) {
        ClientDataSet ds;
        EXPECT_THROW(loadDataPacketXml(ds, c.xml), DataSetError) << c.name;
        // Some cases fail only after the fields have been read, or even after the closing tag. The
        // dataset must stay closed then too, not open with part of the data.
        EXPECT_FALSE(ds.isActive()) << c.name;
    }
    ClientDataSet ds;
    EXPECT_THROW(loadDataPacketXmlFile(ds, QStringLiteral("/nonexistent/x.xml")), DataSetError);
}

TEST(DataPacketXml, DeltaRoundTrip)
{
    ClientDataSet ds;
    makeAllTypes(ds);
    // Without this the two appended rows would go into the delta as inserts, and the edit and the
    // delete would merge into them.
    ds.mergeChangeLog();
    ds.first();
    ds.edit();
    ds.setValue(QStringLiteral("W"), QStringLiteral("new"));
    ds.setValue(QStringLiteral("Note"), QVariant());   // changed to null
    ds.post();
    ds.next();
    ds.deleteRecord();
    ds.append();
    ds.setValue(QStringLiteral("W"), QStringLiteral("inserted"));
    ds.post();
    const Delta d = ds.delta();
    // Both forms must pass the same checks. The rows are one modified, one deleted and one
    // inserted; the sizes are asserted before indexing, since an inserted row has no original
    // values.
    for (const Delta& back : {loadDeltaXml(saveDeltaXml(d)), decodeDelta(encodeDelta(d))}) {
        ASSERT_EQ(back.rows.size(), 3);
        EXPECT_EQ(back.fields, d.fields);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(back.rows[r].kind, d.rows[r].kind);
            ASSERT_EQ(back.rows[r].original.size(), d.rows[r].original.size());
            ASSERT_EQ(back.rows[r].current.size(), d.rows[r].current.size());
            for (int i = 0; i < d.rows[r].original.size(); ++i)
                EXPECT_TRUE(sameValue(back.rows[r].original[i], d.rows[r].original[i])) << r << "/" << i;
            for (int i = 0; i < d.rows[r].current.size(); ++i)
                EXPECT_TRUE(sameValue(back.rows[r].current[i], d.rows[r].current[i])) << r << "/" << i;
        }
    }
    EXPECT_THROW(loadDeltaXml(saveDataPacketXml(ds).replace("<ROW ", "<ROW RowState=\"8\" ")), DataSetError);
}

TEST(WirePacket, RoundTripAndRefusals)
{
    ClientDataSet ds;
    makeAllTypes(ds);
    const QByteArray packet = encodeDataSet(ds);
    ClientDataSet back;
    decodeDataSet(back, packet);
    expectSameData(ds, back);
    EXPECT_EQ(back.params().value(QStringLiteral("LCID")).toString(), QStringLiteral("1025"));

    ClientDataSet bad;
    // The cut is in the middle, and the dataset must still be closed afterwards. The garbage below
    // has its length given because it contains a zero byte.
    EXPECT_THROW(decodeDataSet(bad, packet.left(packet.size() / 2)), DataSetError);
    EXPECT_FALSE(bad.isActive());
    EXPECT_THROW(decodeDataSet(bad, QByteArray("\xff\x00garbage", 9)), DataSetError);
    EXPECT_THROW(decodeDataSet(bad, encodeDelta(ds.delta())), DataSetError);   // a delta is no dataset
    EXPECT_THROW(decodeDelta(packet), DataSetError);
}

TEST(WirePacket, ADeltaCutOrWithBrokenTextIsRefused)
{
    // Deltas come from clients: a cut one must be refused, never read.
    ClientDataSet ds;
    makeAllTypes(ds);
    ds.mergeChangeLog();
    ds.first();
    ds.edit();
    ds.setValue(QStringLiteral("W"), QStringLiteral("new"));
    ds.post();
    ds.append();
    ds.setValue(QStringLiteral("W"), QStringLiteral("inserted"));
    ds.post();
    const QByteArray packet = encodeDelta(ds.delta());
    // Tries each length from the empty packet up to one byte short of the whole; only the full
    // packet decodes, to the modified and the inserted row.
    for (qsizetype n = 0; n < packet.size(); ++n)
        EXPECT_THROW(decodeDelta(packet.left(n)), DataSetError) << "cut at " << n;
    EXPECT_EQ(decodeDelta(packet).rows.size(), 2);
    // A key, a field name and a value that are no UTF-8.
    for (const QByteArray& text : {QByteArray("kind"), QByteArray("name"), QByteArray("inserted")}) {
        QByteArray broken = packet;
        const qsizetype at = broken.indexOf(text);
        ASSERT_GE(at, 0) << text.constData();
        // The byte 0xff occurs nowhere in UTF-8. Replacing one byte keeps all lengths as they
        // were, so the refusal comes from the text and not from a size that no longer fits.
        broken[at + 1] = char(0xff);
        EXPECT_THROW(decodeDelta(broken), DataSetError) << text.constData();
    }
}
