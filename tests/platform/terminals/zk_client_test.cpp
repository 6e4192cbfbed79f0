#include "platform/terminals/TerminalError.h"
#include "platform/terminals/zk/ZkClient.h"
#include "tests/support/zksim/ZkSimulator.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace prismara::terminals;
using namespace prismara::terminals::zk;
using prismara::zksim::Fault;
using prismara::zksim::Punch;
using prismara::zksim::ZkSimulator;

namespace {

QVector<Punch> SomePunches(int n)
{
    QVector<Punch> out;
    for (int i = 0; i < n; ++i)
        out.append(Punch{QString::number(1000 + i), ZkTime{2024, 3, 5, 8, i % 60, 0}, 1, static_cast<quint8>(i % 2)});
    return out;
}

ClientOptions Options(const ZkSimulator& sim, Transport t)
{
    ClientOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = sim.port();
    o.transport = t;
    o.timeoutMs = 1500;
    return o;
}

QVector<Attendance> ReadAll(ZkClient& c)
{
    c.Connect();
    c.Disable();
    const int count = c.AttendanceCount();
    auto recs = c.ReadAttendance(count);
    c.Enable();
    return recs;
}

} // namespace

class ZkClientTransports : public ::testing::TestWithParam<Transport> {};

TEST_P(ZkClientTransports, ReadsSmallAndLargeLogsInEveryRecordLayout)
{
    ZkSimulator sim;
    ASSERT_NE(sim.port(), 0);
    for (const int recordSize : {40, 16, 8}) {
        for (const int n : {0, 3, 5000}) {
            SCOPED_TRACE(QStringLiteral("%1 bytes, %2 punches").arg(recordSize).arg(n).toStdString());
            sim.setRecordSize(recordSize);
            sim.setPunches(SomePunches(n));
            ZkClient c(Options(sim, GetParam()));
            const auto recs = ReadAll(c);
            ASSERT_EQ(recs.size(), n);
            if (n) {
                EXPECT_EQ(recs.last().userId, QString::number(1000 + n - 1));
                EXPECT_EQ(recs.last().time.minute, (n - 1) % 60);
                EXPECT_EQ(recs.last().inOutMode, (n - 1) % 2);
                EXPECT_EQ(recs.last().textId, recordSize == 40);
            }
            c.Exit();
            EXPECT_TRUE(sim.keypadEnabled());
        }
    }
}

TEST_P(ZkClientTransports, CommKeyOpensTheSessionAndAWrongOneIsRefused)
{
    ZkSimulator sim;
    sim.setCommKey(4711);
    sim.setPunches(SomePunches(2));
    ClientOptions o = Options(sim, GetParam());
    o.commKey = 4711;
    ZkClient good(o);
    EXPECT_EQ(ReadAll(good).size(), 2);
    o.commKey = 4712;
    ZkClient bad(o);
    try {
        bad.Connect();
        FAIL() << "connected with a wrong key";
    } catch (const TerminalError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("comm key"))) << e.what();
    }
}

TEST_P(ZkClientTransports, ClearingEmptiesTheLog)
{
    ZkSimulator sim;
    sim.setPunches(SomePunches(4));
    ZkClient c(Options(sim, GetParam()));
    EXPECT_EQ(ReadAll(c).size(), 4);
    c.ClearAttendance();
    EXPECT_TRUE(sim.punches().isEmpty());
    EXPECT_EQ(sim.clearCount(), 1);
}

TEST_P(ZkClientTransports, FaultsEndTheReadWithAClearErrorAndWithinTheTimeLimit)
{
    struct Case {
        Fault fault;
        quint16 command;
        const char* says;
    };
    const Case cases[] = {
        {Fault::NoReply, CMD_CONNECT, "did not answer"},
        {Fault::BadChecksum, CMD_DISABLEDEVICE, "bad checksum"},
        {Fault::ErrorAnswer, CMD_DATA_WRRQ, "refused"},
        {Fault::CutMidTransfer, CMD_DATA_RDY, GetParam() == Transport::Tcp ? "cut" : "did not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        ZkSimulator sim;
        sim.setPunches(SomePunches(3000));
        sim.failNext(c.fault, c.command);
        ZkClient client(Options(sim, GetParam()));
        QElapsedTimer t;
        t.start();
        try {
            ReadAll(client);
            FAIL() << "read went through";
        } catch (const TerminalError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromLatin1(c.says))) << e.what();
        }
        EXPECT_LT(t.elapsed(), 5000);
        client.Exit();
        // the fault was once: the next read gets everything
        ZkClient again(Options(sim, GetParam()));
        EXPECT_EQ(ReadAll(again).size(), 3000);
    }
}

INSTANTIATE_TEST_SUITE_P(Both, ZkClientTransports, ::testing::Values(Transport::Tcp, Transport::Udp),
                         [](const auto& info) { return info.param == Transport::Tcp ? "Tcp" : "Udp"; });

TEST(ZkClient, NobodyListeningFailsQuickly)
{
    ClientOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = 1; // nothing listens there
    o.timeoutMs = 1000;
    ZkClient c(o);
    EXPECT_THROW(c.Connect(), TerminalError);
}
