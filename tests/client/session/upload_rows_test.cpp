// The table load reads binary uploads in place: every value must come out
// as the dataset decoder gives it, and a malformed or cut-off upload must be
// refused, never read past its end.
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/WirePacket.h"
#include "server/tableschema/UploadRows.h"

#include <QBuffer>
#include <QDateTime>
#include <gtest/gtest.h>

namespace prismara::testing {
namespace {

using dataset::FieldDef;
using dataset::NamedField;
using dataset::FieldType;

QList<QVector<QVariant>> ReadInPlace(const QByteArray& packet)
{
    UploadRowReader reader(packet);
    QList<QVector<QVariant>> rows;
    QVector<UploadValue> row;
    while (reader.next(row)) {
        QVector<QVariant> values;
        for (const UploadValue& v : row)
            values << (v.isNull() ? QVariant() : v.variant());
        rows << values;
    }
    return rows;
}

QByteArray SamplePacket()
{
    const QList<FieldDef> fields{NamedField("Name", FieldType::WideString, 40), NamedField("Age", FieldType::Int32),
                                 NamedField("Joined", FieldType::DateTime), NamedField("Active", FieldType::Boolean),
                                 NamedField("Photo", FieldType::Blob), NamedField("Score", FieldType::Double),
                                 NamedField("Day", FieldType::Date), NamedField("Big", FieldType::Int64)};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    dataset::WirePacketWriter writer(&buffer, dataset::WirePacketWriter::Kind::DataSet, fields);
    writer.writeRow({QStringLiteral("علي أحمد"), 34, QDateTime(QDate(2020, 2, 29), QTime(10, 11, 12, 345)), true,
                     QByteArray("\x89PNG\0\1", 6), 2.5, QDate(2019, 3, 1), qint64(-9007199254740993LL)});
    writer.writeRow({QString(), QVariant(), QVariant(), false, QByteArray(), -0.125, QVariant(), qint64(0)});
    writer.writeRow({QStringLiteral("   "), -7, QDateTime(QDate(1900, 1, 1), QTime(0, 0)), QVariant(),
                     QByteArray(300, 'x'), 1e300, QDate(2024, 12, 31), QVariant()});
    writer.finish();
    return out;
}

TEST(UploadRows, ValuesReadInPlaceMatchTheDatasetDecoder)
{
    const QByteArray packet = SamplePacket();
    QList<QVector<QVariant>> expected;
    dataset::readDataSetRows(packet, [](const QList<FieldDef>&) {},
                             [&](const QVector<QVariant>& values) { expected << values; });
    const QList<QVector<QVariant>> actual = ReadInPlace(packet);
    ASSERT_EQ(actual.size(), 3);
    ASSERT_EQ(actual.size(), expected.size());
    for (int r = 0; r < actual.size(); ++r)
        for (int f = 0; f < actual.at(r).size(); ++f) {
            const QVariant& a = actual.at(r).at(f);
            const QVariant& e = expected.at(r).at(f);
            // An empty text may come as a null or an empty string.
            const auto noValue = [](const QVariant& v) {
                return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
            };
            EXPECT_EQ(noValue(a), noValue(e)) << "row " << r << " field " << f;
            if (!e.isNull())
                EXPECT_EQ(a, e) << "row " << r << " field " << f;
        }

    // Blank as the load judges it: white space only, nulls, empty blobs.
    UploadRowReader reader(packet);
    QVector<UploadValue> row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_FALSE(row.at(0).isBlank());
    EXPECT_TRUE(row.at(0).isPlain());
    EXPECT_TRUE(row.at(2).isPlain());   // a date-time in its stored form
    ASSERT_TRUE(reader.next(row));
    EXPECT_TRUE(row.at(0).isBlank());
    EXPECT_TRUE(row.at(4).isBlank());
    ASSERT_TRUE(reader.next(row));
    EXPECT_TRUE(row.at(0).isBlank());
    EXPECT_FALSE(reader.next(row));
}

TEST(UploadRows, CutOffAndMalformedPacketsAreRefused)
{
    // Cut anywhere, the packet is refused; only the whole one reads.
    const QByteArray packet = SamplePacket();
    for (qsizetype n = 0; n < packet.size(); ++n) {
        const QByteArray cut = packet.left(n);
        EXPECT_THROW(ReadInPlace(cut), dataset::DataSetError) << "cut at " << n;
    }

    // Hand-made rows after a real header: chunked text and a half-precision
    // number read; malformed text, a short row and an unknown item do not.
    QByteArray head;
    {
        QBuffer buffer(&head);
        buffer.open(QIODevice::WriteOnly);
        dataset::WirePacketWriter writer(&buffer, dataset::WirePacketWriter::Kind::DataSet,
                                         {NamedField("Name", FieldType::WideString, 10),
                                          NamedField("Score", FieldType::Double)});
        writer.finish();
    }
    head.chop(2);
    const QByteArray end("\xff\xff", 2);
    const QList<QVector<QVariant>> chunked =
        ReadInPlace(head + QByteArray("\x82\x7f\x62" "ab" "\x61" "c" "\xff" "\xf9\x3c\x00", 11) + end);
    ASSERT_EQ(chunked.size(), 1);
    EXPECT_EQ(chunked.at(0).at(0), QVariant(QStringLiteral("abc")));
    EXPECT_EQ(chunked.at(0).at(1), QVariant(1.0));

    const QByteArray refused[] = {
        QByteArray("\x82\x62\xc3\x28\xf6", 5),       // text that is not UTF-8
        QByteArray("\x81\xf6", 2),                   // a row shorter than the fields
        QByteArray("\x83\xf6\xf6\xf6", 4),           // a row longer than the fields
        QByteArray("\x82\xc1\x00\xf6", 4),           // a tagged value
        QByteArray("\x82\x7b\xff\xff\xff\xff\xff\xff\xff\xff\xf6", 11),   // a length past the end
    };
    for (const QByteArray& rows : refused)
        EXPECT_THROW(ReadInPlace(head + rows + end), dataset::DataSetError) << rows.toHex().toStdString();
}

} // namespace
} // namespace prismara::testing
