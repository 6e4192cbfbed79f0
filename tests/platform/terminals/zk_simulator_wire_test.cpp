// The simulator's encoder against bytes real terminals sent (the same
// published records the decoder is tested with): a simulator that only
// agreed with our client would prove nothing.
#include "tests/support/zksim/SimWire.h"

#include <gtest/gtest.h>

using namespace prismara::zksim::wire;

TEST(ZkSimulatorWire, WritesTheRecordsOfPublishedDeviceReports)
{
    struct Case {
        Record record;
        int size;
        const char* hex;
    };
    const Case cases[] = {
        // ZEM500: user number 7, verify 8 / state 2, 2016-01-01 19:02:00 terminal time.
        {{7, QString(), 8, 2, {2016, 1, 1, 19, 2, 0}}, 8, "07002800a8eba71e"},
        // Firmware 6.60 capture: user 22 checking out at 15:15:17.
        {{0, QStringLiteral("22"), 0, 1, {2018, 6, 6, 15, 15, 17}}, 16, "1600000085824f230100000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(AttendanceRecord(c.record, c.size).toHex(), QByteArray(c.hex));
    }
    // 40 and 49 bytes: the published fields in place (user 1, "10036", verify
    // 15, 2021-10-24 13:42:16, state 0), the rest reserved.
    const QByteArray forty = AttendanceRecord({1, QStringLiteral("10036"), 15, 0, {2021, 10, 24, 13, 42, 16}}, 40);
    EXPECT_EQ(forty.left(32).toHex(), QByteArray("01003130303336000000000000000000000000000000000000000fb8ebc92900"));
    EXPECT_EQ(forty.size(), 40);
    const QByteArray fortyNine = AttendanceRecord({1, QStringLiteral("10036"), 15, 0, {2021, 10, 24, 13, 42, 16}}, 49);
    EXPECT_EQ(fortyNine.size(), 49);
    EXPECT_EQ(fortyNine.left(32), forty.left(32));
}

TEST(ZkSimulatorWire, ChecksumsMatchTheProtocolVectorsAndAFullChunk)
{
    EXPECT_EQ(Packet(2000, 0x8df3, 10, QByteArray("\x09", 1)).toHex(), QByteArray("d007296af38d0a0009"));
    EXPECT_EQ(Sum16(QByteArray::fromHex("0b00f38d03005a4b4661636556657273696f6e00")), 0x175a);
    // The same 65,480-byte packet as the client's checksum test (value from python3).
    QByteArray packet = QByteArray::fromHex("dd05000034120500");
    for (int i = 0; i < 65472; ++i)
        packet.append(static_cast<char>((i * 31 + 17) & 0xff));
    EXPECT_EQ(Sum16(packet), 0xd879);
}

TEST(ZkSimulatorWire, UserRecordsHaveTheirFieldsWhereTheLayoutsSay)
{
    const QByteArray wide = UserRecord({7, QStringLiteral("00417"), QStringLiteral("Salma")}, 72);
    ASSERT_EQ(wide.size(), 72);
    EXPECT_EQ(wide.mid(11, 5), QByteArray("Salma"));
    EXPECT_EQ(wide.mid(48, 6), QByteArray("00417\0", 6));
    const QByteArray narrow = UserRecord({123, QStringLiteral("417"), QStringLiteral("Omar")}, 28);
    ASSERT_EQ(narrow.size(), 28);
    EXPECT_EQ(narrow.toHex(), QByteArray("7b000000000000004f6d6172000000000000000000010000a1010000"));
}
