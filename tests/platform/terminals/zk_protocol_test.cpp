#include "platform/terminals/TerminalError.h"
#include "platform/terminals/zk/ZkProtocol.h"

#include <gtest/gtest.h>

using namespace prismara::terminals;
using namespace prismara::terminals::zk;

TEST(ZkProtocol, ChecksumMatchesTheProtocolsTestVectors)
{
    // Payloads with their checksum fields taken out, and the sums they carried.
    EXPECT_EQ(Checksum(QByteArray::fromHex("0b00f38d03005a4b4661636556657273696f6e00")), 0x175a);
    EXPECT_EQ(Checksum(QByteArray::fromHex("d007f38d0a0009")), 0x6a29);
}

TEST(ZkProtocol, ChecksumOfAFullChunkFoldsEveryCarry)
{
    // A CMD_DATA packet with a 65,472-byte chunk whose sum carries again after
    // the first fold. 0xd879 was computed apart from this code (python3: the
    // little-endian words summed, folded while above 0xffff, complemented);
    // folding once gives 0xd87a, which a terminal's packet would fail.
    QByteArray packet = QByteArray::fromHex("dd05000034120500");
    for (int i = 0; i < 65472; ++i)
        packet.append(static_cast<char>((i * 31 + 17) & 0xff));
    EXPECT_EQ(Checksum(packet), 0xd879);
}

TEST(ZkProtocol, PacketsRoundTripAndACorruptedOneIsNoticed)
{
    Packet p;
    p.command = CMD_ACK_OK;
    p.session = 0x8df3;
    p.reply = 10;
    p.data = QByteArray("\x09", 1);
    const QByteArray bytes = EncodePacket(p);
    EXPECT_EQ(bytes.toHex(), QByteArray("d007296af38d0a0009"));
    bool ok = false;
    auto back = DecodePacket(bytes, &ok);
    ASSERT_TRUE(back);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back->command, CMD_ACK_OK);
    EXPECT_EQ(back->session, 0x8df3);
    EXPECT_EQ(back->data, p.data);
    QByteArray bad = bytes;
    bad[8] = 0x0a;
    DecodePacket(bad, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(DecodePacket(QByteArray(7, '\0'), &ok));
}

TEST(ZkProtocol, TimesRoundTripThroughTheTerminalsCalendar)
{
    const ZkTime t{2024, 3, 5, 17, 2, 59};
    const ZkTime back = DecodeTime(EncodeTime(t));
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.month, 3);
    EXPECT_EQ(back.day, 5);
    EXPECT_EQ(back.hour, 17);
    EXPECT_EQ(back.minute, 2);
    EXPECT_EQ(back.second, 59);
}

TEST(ZkProtocol, CommKeyDependsOnKeySessionAndCarriesTheTicks)
{
    const QByteArray a = MakeCommKey(12345, 100, 50);
    EXPECT_EQ(a.size(), 4);
    EXPECT_EQ(static_cast<quint8>(a[2]), 50);
    EXPECT_NE(a, MakeCommKey(12346, 100, 50));
    EXPECT_NE(a, MakeCommKey(12345, 100 + 256, 50)); // the low byte of the sum is not sent
    EXPECT_EQ(a, MakeCommKey(12345, 100, 50));
}

TEST(ZkProtocol, TheRecordSizeIsTheLogsTotalOverItsCountAndNeverAGuess)
{
    struct Case {
        qsizetype total;
        int count;
        int size; // 0 with total 0: an empty log; -1: an error
    };
    const Case cases[] = {
        {0, 0, 0},          {0, 5, 0},           {8 * 3, 3, 8},      {16 * 2, 2, 16},
        {40 * 7, 7, 40},    {49 * 5000, 5000, 49}, // 49-byte firmware: not 6,125 records of 40
        {49 * 5000, 0, -1}, // records but no count
        {40, 0, -1},        {100, 3, -1},        // no whole number of records
        {41 * 2, 2, -1},    {24 * 4, 4, -1},     // sizes no terminal uses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 bytes, %2 records").arg(c.total).arg(c.count).toStdString());
        if (c.size < 0) {
            EXPECT_THROW(AttendanceRecordSize(c.total, c.count), TerminalError);
            EXPECT_THROW(DecodeAttendanceBuffer(QByteArray(c.total, '\0'), c.count), TerminalError);
        } else {
            EXPECT_EQ(AttendanceRecordSize(c.total, c.count), c.size);
        }
    }
}

namespace {

struct Expected {
    QString userId;
    quint16 userSn;
    quint8 verifyMode, inOutMode;
    ZkTime time;
};

void ExpectRecords(const QVector<Attendance>& got, const QVector<Expected>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].userId, want[i].userId);
        EXPECT_EQ(got[i].userSn, want[i].userSn);
        EXPECT_EQ(got[i].verifyMode, want[i].verifyMode);
        EXPECT_EQ(got[i].inOutMode, want[i].inOutMode);
        const ZkTime& t = got[i].time;
        const ZkTime& w = want[i].time;
        EXPECT_EQ(QList<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
                  QList<int>({w.year, w.month, w.day, w.hour, w.minute, w.second}));
    }
}

} // namespace

// Records as terminals sent them, from public device reports (sources in
// docs/platform.md), not made by our encoder.
TEST(ZkProtocol, EightByteRecordsOfAZem500Terminal)
{
    // Published with the times printed in UTC by a UTC+7 machine: 12:02:00Z
    // and 12:04:43Z are the terminal's 19:02:00 and 19:04:43. Byte 2 is 0x28:
    // verify mode 8 in the low nibble, state 2 in the high one.
    const QByteArray log = QByteArray::fromHex("07002800a8eba71e"
                                               "7b0028004beca71e");
    ExpectRecords(DecodeAttendanceBuffer(log, 2), {{QString(), 7, 8, 2, ZkTime{2016, 1, 1, 19, 2, 0}},
                                                   {QString(), 123, 8, 2, ZkTime{2016, 1, 1, 19, 4, 43}}});
    EXPECT_FALSE(DecodeAttendanceBuffer(log, 2)[0].textId);
}

TEST(ZkProtocol, SixteenByteRecordsOfAFirmware660Terminal)
{
    // From a CMD_DATA capture: byte 8 turns from 0 to 1 at 15:15, when the
    // terminal switches from check-in to check-out; byte 9 stays 0.
    const QByteArray log = QByteArray::fromHex("15000000ec154f230000000000000000"
                                               "1600000082824f230000000000000000"
                                               "1600000085824f230100000000000000"
                                               "14000000f4914f230100000000000000");
    ExpectRecords(DecodeAttendanceBuffer(log, 4), {{QStringLiteral("21"), 0, 0, 0, ZkTime{2018, 6, 6, 7, 31, 56}},
                                                   {QStringLiteral("22"), 0, 0, 0, ZkTime{2018, 6, 6, 15, 15, 14}},
                                                   {QStringLiteral("22"), 0, 0, 1, ZkTime{2018, 6, 6, 15, 15, 17}},
                                                   {QStringLiteral("20"), 0, 0, 1, ZkTime{2018, 6, 6, 16, 21, 8}}});
}

TEST(ZkProtocol, FortyByteRecordsWithTextUserIds)
{
    const QByteArray log = QByteArray::fromHex("01003130303336000000000000000000000000000000000000000fb8ebc929000000000000000000");
    ExpectRecords(DecodeAttendanceBuffer(log, 1), {{QStringLiteral("10036"), 1, 15, 0, ZkTime{2021, 10, 24, 13, 42, 16}}});
    EXPECT_TRUE(DecodeAttendanceBuffer(log, 1)[0].textId);
}

TEST(ZkProtocol, FortyNineByteRecordsOfNewerFirmware)
{
    // Written byte by byte from the reported layout (the 40-byte fields, then
    // reserved bytes to 49); the second record starts at byte 49, where
    // splitting by 40 went wrong.
    const QByteArray log = QByteArray::fromHex("1800330000000000000000000000000000000000000000000000015ddebd2c000000000000000000000000000000000000"
                                               "19003400000000000000000000000000000000000000000000000fbe58be2c010000000000000000000000000000000000");
    ASSERT_EQ(log.size(), 98);
    ExpectRecords(DecodeAttendanceBuffer(log, 2), {{QStringLiteral("3"), 24, 1, 0, ZkTime{2023, 5, 8, 23, 18, 53}},
                                                   {QStringLiteral("4"), 25, 15, 1, ZkTime{2023, 5, 9, 8, 1, 2}}});
}

TEST(ZkProtocol, UserTablesOfBothLayoutsGiveTheInternalNumberAndTheUserId)
{
    // 72 bytes: number, privilege, password 8, name 24, card, group, user id 24 at 48.
    const QByteArray wide = QByteArray::fromHex("070000000000000000000053616c6d61000000000000000000000000000000000000000000000000"
                                                "3100000000000000303034313700000000000000000000000000000000000000");
    // 28 bytes: number, privilege, password 5, name 8, card, group, time zone, user id as a number at 24.
    const QByteArray narrow = QByteArray::fromHex("7b000000000000004f6d6172000000000000000000010000a1010000");
    const auto a = DecodeUserBuffer(wide, 1);
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].sn, 7);
    EXPECT_EQ(a[0].userId, QStringLiteral("00417"));
    EXPECT_EQ(a[0].name, QStringLiteral("Salma"));
    const auto b = DecodeUserBuffer(narrow + narrow, 2);
    ASSERT_EQ(b.size(), 2);
    EXPECT_EQ(b[1].sn, 123);
    EXPECT_EQ(b[1].userId, QStringLiteral("417"));
    EXPECT_EQ(b[1].name, QStringLiteral("Omar"));
    EXPECT_THROW(DecodeUserBuffer(narrow, 0), TerminalError);
    EXPECT_THROW(DecodeUserBuffer(narrow + narrow.left(5), 2), TerminalError);
    EXPECT_TRUE(DecodeUserBuffer({}, 0).isEmpty());
}

TEST(ZkProtocol, OurEncoderWritesTheLayoutsTheDecoderReads)
{
    for (const int size : {49, 40, 16, 8}) {
        SCOPED_TRACE(size);
        Attendance a;
        a.userId = QStringLiteral("417");
        a.userSn = 9;
        a.inOutMode = 1;
        a.verifyMode = 15;
        a.time = ZkTime{2024, 3, 5, 17, 2, 0};
        const QByteArray bytes = EncodeAttendance(a, size) + EncodeAttendance(a, size);
        ASSERT_EQ(bytes.size(), 2 * size);
        const auto recs = DecodeAttendanceBuffer(bytes, 2);
        ASSERT_EQ(recs.size(), 2);
        EXPECT_EQ(recs[1].userId, size == 8 ? QString() : QStringLiteral("417"));
        EXPECT_EQ(recs[1].inOutMode, 1);
        EXPECT_EQ(recs[1].verifyMode, 15);
        EXPECT_EQ(recs[1].time.minute, 2);
        EXPECT_EQ(recs[1].textId, size >= 40);
    }
}
