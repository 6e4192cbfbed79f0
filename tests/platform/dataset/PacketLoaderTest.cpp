/*
 * Checks that the loader rebuilds a dataset from CBOR packets however the bytes are cut up.
 * Helpers make packets with WirePacketWriter or by hand as raw CBOR, feed them in pieces, and
 * compare each loaded value with what coerceValue makes of its source. A load is some number of
 * feeds followed by finish: good feeds leave the old rows in place, finish swaps in the new ones,
 * and a bad or truncated packet leaves the dataset closed.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/PacketLoader.h"
#include "platform/dataset/WirePacket.h"
#include "tests/platform/dataset/EveryFieldType.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>
#include <thread>

using namespace prismara::dataset;
using namespace prismara::dataset::testing;

namespace {

// Three rows: awkward values, all nulls, and plain ones.
QList<QVector<QVariant>> everyTypeRows()
{
    // Each row has 17 values in the order of EveryFieldType. The first sits on the edges: the
    // Int16 minimum, the UInt16 and Int32 maximums, and an Int64 one past 2^53 in size, which a
    // detour through double would change. The short blob starts with a zero byte, so its length of
    // 4 has to be given; the blob of 300 bytes is longer than a one-byte CBOR length can state.
    return {
        {QStringLiteral("a<b>&\"c'"), QStringLiteral("محمد  علي"), -32768, 65535, 2147483647,
         Q_INT64_C(-9007199254740993), 5, 0.1 + 0.2, 1234.56, QStringLiteral("-12345678901234.5678"), true,
         QDate(1999, 12, 31), QTime(23, 59, 58, 123), QDateTime(QDate(2024, 2, 29), QTime(8, 5, 3, 7)),
         QByteArray("\x00\x01\xff\n", 4), QStringLiteral("line 1\nline\t2 é"), QByteArray(300, '\x7f')},
        QVector<QVariant>(17),
        {QStringLiteral(""), QStringLiteral("Zaid"), 0, 0, -1, 1, 2, -2.5, 0.0, QStringLiteral("0.5"), false,
         QDate(2026, 1, 2), QTime(0, 0), QDateTime(QDate(1970, 1, 1), QTime(0, 0)), QByteArray(), QStringLiteral("x"),
         QByteArray("p")},
    };
}

// The LCID parameter is there to be read back after loading, which shows that params travel along
// with the rows.
QByteArray writePacket(const QList<FieldDef>& fields, const QList<QVector<QVariant>>& rows)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    WirePacketWriter w(&buffer, WirePacketWriter::Kind::DataSet, fields, {{QStringLiteral("LCID"), 1025}});
    for (const auto& row : rows)
        w.writeRow(row);
    // The row list has no length up front, so the packet is complete only once finish has closed
    // it.
    w.finish();
    return out;
}

// A packet with values in any CBOR form, as another writer might send them.
QByteArray rawPacket(const QList<FieldDef>& fields, const QCborArray& rows)
{
    // The values go in exactly as given, without passing through WirePacketWriter, so a test can
    // send text or a list where the field expects a number. Rows are the last entry of the map,
    // which the nesting test relies on when it cuts off the final byte.
    QCborArray fieldList;
    for (const FieldDef& f : fields)
        fieldList.append(QCborMap{{QStringLiteral("name"), f.name}, {QStringLiteral("type"), fieldTypeName(f.type)},
                                  {QStringLiteral("size"), f.size}, {QStringLiteral("decimals"), f.decimals}});
    return QCborMap{{QStringLiteral("kind"), QStringLiteral("dataset")},
                    {QStringLiteral("fields"), fieldList},
                    {QStringLiteral("params"), QCborMap()},
                    {QStringLiteral("rows"), rows}}
        .toCborValue()
        .toCbor();
}

// The expected values are the sources run through coerceValue, so callers list what was sent and
// not what should be stored. Type and value are compared separately, because an equal number of
// the wrong type is still a failure.
void expectRows(ClientDataSet& ds, const QList<FieldDef>& fields, const QList<QVector<QVariant>>& rows)
{
    // A failed ASSERT returns from this helper only; the calling test goes on and must look at
    // HasFailure if it wants to stop.
    ASSERT_TRUE(ds.isActive());
    ASSERT_EQ(ds.recordCount(), rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant want = coerceValue(fields[i], rows[r][i]);
            const QVariant got = ds.valueAt(r, i);
            EXPECT_EQ(got.typeId(), want.typeId()) << "row " << r << " " << fields[i].name.toStdString();
            EXPECT_TRUE(sameValue(got, want)) << "row " << r << " " << fields[i].name.toStdString() << ": "
                                              << got.toString().toStdString();
        }
}

// Cuts must be ascending offsets within the packet, since each piece runs from the previous cut to
// the next. Cuts 3 and 10 in a packet of 20 bytes give pieces of 3, 7 and 10 bytes; a cut at 0 or
// at the end gives an empty piece, and no cuts send the packet whole.
void loadInPieces(ClientDataSet& ds, const QByteArray& packet, const QList<qsizetype>& cuts)
{
    PacketLoader loader(ds);
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        loader.feed(packet.constData() + from, cut - from);
        from = cut;
    }
    loader.feed(packet.constData() + from, packet.size() - from);
    loader.finish();
}

} // namespace

TEST(PacketLoader, EveryTypeWholeOrSplitAtAnyByteLoadsTheSameValues)
{
    const QList<FieldDef> fields = EveryFieldType();
    const QList<QVector<QVariant>> rows = everyTypeRows();
    const QByteArray packet = writePacket(fields, rows);

    ClientDataSet whole;
    decodeDataSet(whole, packet);
    expectRows(whole, fields, rows);
    EXPECT_EQ(whole.params().value(QStringLiteral("LCID")).toInt(), 1025);

    // A cut can fall inside a CBOR length, a number, a UTF-8 character or a blob, so the loader
    // has to carry a half-read item over to the next feed. The first and last cuts try an empty
    // feed at either end.
    for (qsizetype cut = 0; cut <= packet.size(); ++cut) {
        ClientDataSet split;
        loadInPieces(split, packet, {cut});
        // Puts the cut into the failure messages that come from inside expectRows.
        SCOPED_TRACE(cut);
        expectRows(split, fields, rows);
        // Stops at the first cut that fails; otherwise one fault would be reported again for each
        // later offset.
        ASSERT_FALSE(HasFailure()) << "split at byte " << cut;
    }

    // One byte at a time, and through a device.
    QList<qsizetype> everyByte;
    // The cuts end at size - 1, so the last byte goes out in the feed after the loop.
    for (qsizetype k = 1; k < packet.size(); ++k)
        everyByte << k;
    ClientDataSet bytewise;
    loadInPieces(bytewise, packet, everyByte);
    expectRows(bytewise, fields, rows);
    // QBuffer needs an array it may modify, and packet is const.
    QByteArray copy = packet;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    ClientDataSet fromDevice;
    decodeDataSet(fromDevice, &device);
    expectRows(fromDevice, fields, rows);
}

TEST(PacketLoader, ValuesInOtherFormsAreCoercedAsBefore)
{
    const QList<FieldDef> fields = {
        {QStringLiteral("I"), FieldType::Int32},      {QStringLiteral("D"), FieldType::Double},
        {QStringLiteral("B"), FieldType::Bcd, 10, 2}, {QStringLiteral("Day"), FieldType::Date},
        {QStringLiteral("Flag"), FieldType::Boolean}, {QStringLiteral("T"), FieldType::WideString},
        {QStringLiteral("Bin"), FieldType::Blob},     {QStringLiteral("At"), FieldType::Time},
        {QStringLiteral("Stamp"), FieldType::DateTime}, {QStringLiteral("Big"), FieldType::Int64},
    };
    // CBOR value sent, the value coerceValue would make of it.
    struct Case { QCborArray row; QVector<QVariant> sources; };
    // The left list is sent as CBOR and the right one is handed to coerceValue, so the two must
    // say the same thing. CBOR integers have no C++ width, hence qlonglong on the right, and
    // Undefined is paired with a null QVariant. The last value is the Int64 minimum, written as a
    // subtraction because its positive counterpart does not fit a signed 64-bit literal.
    const QList<Case> cases = {
        {{QStringLiteral(" 42 "), 3, QStringLiteral("+.5"), QStringLiteral("20240105"), QStringLiteral("true"),
          QByteArray("bytes"), QStringLiteral("text"), QStringLiteral("07:08"), QStringLiteral("2024-01-05 10:11:12"),
          QStringLiteral("9000000000")},
         {QStringLiteral(" 42 "), qlonglong(3), QStringLiteral("+.5"), QStringLiteral("20240105"), QStringLiteral("true"),
          QByteArray("bytes"), QStringLiteral("text"), QStringLiteral("07:08"), QStringLiteral("2024-01-05 10:11:12"),
          QStringLiteral("9000000000")}},
        {{2.0, 7, 3.25, QStringLiteral("2024-01-05T23:00:00"), 1, 12, true, QStringLiteral("07:08:09.5"),
          QStringLiteral("2024-01-05"), QCborValue(QCborSimpleType::Undefined)},
         {2.0, qlonglong(7), 3.25, QStringLiteral("2024-01-05T23:00:00"), qlonglong(1), qlonglong(12), true,
          QStringLiteral("07:08:09.5"), QStringLiteral("2024-01-05"), QVariant()}},
        {{false, -1.5, QStringLiteral("12."), QStringLiteral("0001-01-01"), QStringLiteral("f"), -3,
          QStringLiteral("é"), QStringLiteral("23:59:59.999"), QStringLiteral("2024-02-29T08:05:03.007Z"),
          Q_INT64_C(-9223372036854775807) - 1},
         {false, -1.5, QStringLiteral("12."), QStringLiteral("0001-01-01"), QStringLiteral("f"), qlonglong(-3),
          QStringLiteral("é"), QStringLiteral("23:59:59.999"), QStringLiteral("2024-02-29T08:05:03.007Z"),
          Q_INT64_C(-9223372036854775807) - 1}},
    };
    // Rows and sources are filled in step, so row r of the dataset is checked against sources[r].
    QCborArray rows;
    QList<QVector<QVariant>> sources;
    for (const Case& c : cases) {
        rows.append(c.row);
        sources.append(c.sources);
    }
    ClientDataSet ds;
    decodeDataSet(ds, rawPacket(fields, rows));
    expectRows(ds, fields, sources);
}

TEST(PacketLoader, DefiniteLengthPacketsAndExtraEntriesLoad)
{
    // The field maps below carry no size or decimals and the packet has no params entry, so this
    // also checks that the loader does without them.
    const QList<FieldDef> fields = {{QStringLiteral("Id"), FieldType::Int32}, {QStringLiteral("Name"), FieldType::WideString}};
    QCborArray fieldList;
    for (const FieldDef& f : fields)
        fieldList.append(QCborMap{{QStringLiteral("name"), f.name}, {QStringLiteral("type"), fieldTypeName(f.type)}});
    // A map of known length, rows of known length, and an unknown entry after the rows.
    const QByteArray packet = QCborMap{{QStringLiteral("kind"), QStringLiteral("dataset")},
                                       {QStringLiteral("fields"), fieldList},
                                       {QStringLiteral("rows"), QCborArray{QCborArray{1, QStringLiteral("a")},
                                                                           QCborArray{2, QStringLiteral("b")}}},
                                       {QStringLiteral("zextra"), QCborArray{1, 2, 3}}}
                                  .toCborValue()
                                  .toCbor();
    // Some cuts fall inside the extra entry, whose list must be skipped across two feeds without
    // its items being taken for rows.
    for (qsizetype cut = 0; cut <= packet.size(); ++cut) {
        ClientDataSet ds;
        loadInPieces(ds, packet, {cut});
        ASSERT_EQ(ds.recordCount(), 2) << cut;
        ds.last();
        EXPECT_EQ(ds.value(QStringLiteral("Name")).toString(), QStringLiteral("b"));
    }
}

TEST(PacketLoader, MalformedOrIncompletePacketsThrowAndLeaveTheDataSetClosed)
{
    // The field name Small matters: the error for 70000, which is above the Int16 maximum of
    // 32767, is expected to mention it.
    const QList<FieldDef> fields = {{QStringLiteral("Small"), FieldType::Int16}, {QStringLiteral("Name"), FieldType::WideString}};
    const QByteArray good = writePacket(fields, {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}});
    QByteArray notAMap = good;
    // In CBOR 0x9f starts a list of unknown length, so the very first byte shows that this is no
    // map.
    notAMap[0] = char(0x9f);
    QByteArray unknownType = good;
    // The replacement is as long as the original, so the text length stored in front of it still
    // holds and only the type name is wrong.
    unknownType.replace("widestring", "widestrinx");
    const QByteArray tooBig = rawPacket(fields, QCborArray{QCborArray{70000, QStringLiteral("a")}});
    const QByteArray shortRow = rawPacket(fields, QCborArray{QCborArray{1}});
    const QByteArray nested = rawPacket(fields, QCborArray{QCborArray{QCborArray{1}, QStringLiteral("a")}});
    const QByteArray rowNotList = rawPacket(fields, QCborArray{7});
    QByteArray deep = rawPacket(fields, QCborArray{});
    // The empty list is a single byte at the very end. Each 0x81 opens a list of one item, so the
    // rows list and the 200 lists inside it nest 201 deep around the number 1.
    deep.chop(1);   // the empty rows array: replace it by nesting no packet allows
    deep.append(char(0x81));
    deep.append(QByteArray(200, char(0x81)));
    deep.append(char(0x01));
    // The packet's map ends with a break: entries after the rows go before it.
    ASSERT_EQ(good.right(2), QByteArray("\xff\xff"));
    // Only the break that ends the map is removed; the row list before it stays closed. The added
    // bytes end in their own ff, so the packet is well-formed CBOR and only the order or
    // repetition of its entries is at fault.
    const QByteArray twoRowLists = good.chopped(1) + QByteArray::fromHex("64726f77738182036163ff");
    const QByteArray fieldsAfterRows = good.chopped(1) + QByteArray::fromHex("666669656c647380ff");

    struct Case { const char* what; QByteArray packet; const char* message; };
    const QList<Case> cases = {
        {"not a map", notAMap, "not a packet"},
        {"unknown field type", unknownType, "bad field definition"},
        {"value out of range", tooBig, "Small"},
        {"row too short", shortRow, "a row does not match the fields"},
        {"list as a value", nested, "unexpected kind"},
        {"row that is no list", rowNotList, "a row does not match the fields"},
        {"nesting too deep", deep, "nested too deeply"},
        {"a second list of rows", twoRowLists, "a second list of rows"},
        {"fields after the rows", fieldsAfterRows, "fields after the rows"},
    };
    for (const Case& c : cases) {
        // Each bad packet goes in whole and in two halves, as the error may come up in the first
        // feed, the second one or finish.
        for (bool split : {false, true}) {
            ClientDataSet ds;
            // The dataset starts out open with good rows, so finding it inactive afterwards proves
            // that the failed load closed it.
            decodeDataSet(ds, good);
            ASSERT_TRUE(ds.isActive());
            try {
                loadInPieces(ds, c.packet, split ? QList<qsizetype>{c.packet.size() / 2} : QList<qsizetype>{});
                // ADD_FAILURE does not leave the test, so the remaining cases still run.
                ADD_FAILURE() << c.what << " loaded";
            } catch (const DataSetError& e) {
                EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << c.what << ": " << e.message().toStdString();
            }
            EXPECT_FALSE(ds.isActive()) << c.what;
        }
    }

    // Cut short anywhere: finish says so.
    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        // The cuts run from 0, where nothing has arrived, to size - 1, where only the final break
        // is missing.
        ClientDataSet ds;
        decodeDataSet(ds, good);
        PacketLoader loader(ds);
        // The beginning of a good packet holds no error, so feed accepts it; only finish can know
        // that no more bytes will come.
        loader.feed(good.constData(), cut);
        EXPECT_TRUE(ds.isActive()) << "a feed does not touch the dataset";
        EXPECT_THROW(loader.finish(), DataSetError) << cut;
        EXPECT_FALSE(ds.isActive()) << cut;
    }
}

TEST(PacketLoader, ReadDataSetRowsGivesEachRowCoerced)
{
    const QList<FieldDef> fields = EveryFieldType();
    const QList<QVector<QVariant>> rows = everyTypeRows();
    QList<FieldDef> seen;
    QList<QVector<QVariant>> got;
    // No ClientDataSet takes part here: the fields and the rows go straight to the two callbacks.
    readDataSetRows(
        writePacket(fields, rows), [&](const QList<FieldDef>& f) { seen = f; },
        [&](const QVector<QVariant>& values) { got << values; });
    // The sizes are asserted before the loop, which indexes got by the size of rows.
    ASSERT_EQ(seen.size(), fields.size());
    ASSERT_EQ(got.size(), rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant want = coerceValue(fields[i], rows[r][i]);
            EXPECT_EQ(got[r][i].typeId(), want.typeId()) << fields[i].name.toStdString();
            EXPECT_TRUE(sameValue(got[r][i], want)) << fields[i].name.toStdString();
        }
}

TEST(PacketLoader, FeedsOnAnotherThreadLeaveTheDataSetAloneUntilFinish)
{
    const QList<FieldDef> fields = {{QStringLiteral("Id"), FieldType::Int32}, {QStringLiteral("Name"), FieldType::WideString}};
    const QByteArray before = writePacket(fields, {{1, QStringLiteral("old")}});
    const QByteArray after = writePacket(fields, {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}});
    ClientDataSet ds;
    decodeDataSet(ds, before);
    // The lambdas are connected without a receiver, so they run in whichever thread emits. A
    // signal sent during a feed would therefore be counted before join returns.
    int signalsSeen = 0;
    QObject::connect(&ds, &ClientDataSet::dataChanged, [&] { ++signalsSeen; });
    QObject::connect(&ds, &ClientDataSet::stateChanged, [&] { ++signalsSeen; });

    PacketLoader loader(ds);
    // join ends the feeding before this thread touches the loader or the dataset again, so the two
    // threads never use them at once.
    std::thread([&] {
        loader.feed(after.constData(), after.size() / 2);
        loader.feed(after.constData() + after.size() / 2, after.size() - after.size() / 2);
    }).join();
    EXPECT_EQ(signalsSeen, 0);
    // The loader already has the full packet of three rows, yet the dataset still shows the one
    // old row.
    EXPECT_EQ(ds.recordCount(), 1);
    loader.finish();
    EXPECT_GT(signalsSeen, 0);
    EXPECT_EQ(ds.recordCount(), 3);

    // A bad piece on the other thread: the dataset closes on its own thread.
    PacketLoader bad(ds);
    std::thread([&] { EXPECT_THROW(bad.feed("\x9f", 1), DataSetError); }).join();
    // The close asked for by the other thread reaches the dataset through this thread's event
    // loop, so events have to run before it can be seen.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ds.isActive());
    // A loader that failed once stays failed, and finish reports it again.
    EXPECT_THROW(bad.finish(), DataSetError);
}
