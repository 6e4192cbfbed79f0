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

TEST(ZkProtocol, AttendanceRecordsOfEveryLayoutDecode)
{
    for (const int size : {40, 16, 8}) {
        SCOPED_TRACE(size);
        Attendance a;
        a.userId = QStringLiteral("417");
        a.inOutMode = 1;
        a.verifyMode = 15;
        a.time = ZkTime{2024, 3, 5, 17, 2, 0};
        const QByteArray bytes = EncodeAttendance(a, size) + EncodeAttendance(a, size);
        ASSERT_EQ(bytes.size(), 2 * size);
        const auto recs = DecodeAttendanceBuffer(bytes, 2);
        ASSERT_EQ(recs.size(), 2);
        EXPECT_EQ(recs[1].userId, QStringLiteral("417"));
        EXPECT_EQ(recs[1].inOutMode, 1);
        EXPECT_EQ(recs[1].time.minute, 2);
        EXPECT_EQ(recs[1].textId, size == 40);
    }
    EXPECT_THROW(DecodeAttendanceBuffer(QByteArray(13, '\0'), 0), TerminalError);
}
