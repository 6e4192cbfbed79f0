/*
 * Tests of the terminal client against a simulator that speaks the protocol over real loopback
 * sockets. Each test sets up the simulator's log, record sizes and faults first, then connects a
 * client to its port and compares what was read with the punches put in. Many cases run over both
 * TCP and UDP, because a lost part can be asked for again over UDP while a cut TCP connection ends
 * the read. Failures must arrive as a TerminalError whose text names the cause.
 */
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

// Each record can be told from its index: punch 61 has user 1061, minute 1 and state 1. A lost,
// doubled or shifted record therefore shows up in the comparisons.
QVector<Punch> SomePunches(int n)
{
    QVector<Punch> out;
    for (int i = 0; i < n; ++i)
        out.append(Punch{QString::number(1000 + i), ZkTime{2024, 3, 5, 8, i % 60, 0}, 1, static_cast<quint8>(i % 2)});
    return out;
}

// The time limit is short because the fault tests wait it out, and they allow 5 seconds for a
// whole failed read.
ClientOptions Options(const ZkSimulator& sim, Transport t)
{
    ClientOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = sim.port();
    o.transport = t;
    o.timeoutMs = 1500;
    return o;
}

// The order matters: the count is asked for after Disable and handed to ReadAttendance, which
// needs it to work out the record size from the length of the log. A TerminalError from a step
// passes straight to the caller, and the steps after it are not run.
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

// Empty on purpose: it only carries the transport, which the tests get from GetParam().
class ZkClientTransports : public ::testing::TestWithParam<Transport> {};

TEST_P(ZkClientTransports, ReadsSmallAndLargeLogsInEveryRecordLayout)
{
    struct Layout {
        int record, user;
    };
    // 8-byte records carry the internal number: the user table gives the id.
    const Layout layouts[] = {{49, 72}, {40, 72}, {16, 72}, {8, 72}, {8, 28}};
    ZkSimulator sim;
    ASSERT_NE(sim.port(), 0);
    for (const Layout& layout : layouts) {
        for (const int n : {0, 3, 5000}) {
            SCOPED_TRACE(QStringLiteral("%1-byte records, %2-byte users, %3 punches").arg(layout.record).arg(layout.user).arg(n).toStdString());
            sim.setRecordSize(layout.record);
            sim.setUserRecordSize(layout.user);
            sim.setPunches(SomePunches(n));
            ZkClient c(Options(sim, GetParam()));
            const auto recs = ReadAll(c);
            ASSERT_EQ(recs.size(), n);
            // First, middle and last record: 0, 2500 and 4999 for 5000 punches. With n at 0 the
            // indexes would be 0, 0 and -1, so the loop ends before it touches the empty list.
            for (const int i : {0, n / 2, n - 1}) {
                if (n == 0)
                    break;
                EXPECT_EQ(recs[i].userId, QString::number(1000 + i));
                EXPECT_EQ(recs[i].time.minute, i % 60);
                EXPECT_EQ(recs[i].time.day, 5);
                EXPECT_EQ(recs[i].inOutMode, i % 2);
                EXPECT_EQ(recs[i].verifyMode, 1);
                EXPECT_EQ(recs[i].textId, layout.record >= 40);
            }
            c.Exit();
            EXPECT_TRUE(sim.keypadEnabled());
        }
    }
}

TEST_P(ZkClientTransports, TablesAnnouncedWithPrepareDataAreRead)
{
    ZkSimulator sim;
    sim.setPrepareSmallData(true);
    // 500 records of 40 bytes are 20,000 bytes, well under this limit of 65,536, so the log counts
    // as small data and takes the path under test.
    sim.setSmallDataLimit(64 * 1024);
    for (const int size : {40, 8}) {
        SCOPED_TRACE(size);
        sim.setRecordSize(size);
        sim.setPunches(SomePunches(500)); // 8-byte: the user table comes the same way
        ZkClient c(Options(sim, GetParam()));
        const auto recs = ReadAll(c);
        ASSERT_EQ(recs.size(), 500);
        EXPECT_EQ(recs.last().userId, QStringLiteral("1499"));
    }
}

TEST(ZkClient, UdpPartsOfTheLogFromAnotherPortOfTheTerminalAreTaken)
{
    ZkSimulator sim;
    sim.setUdpDataFromOtherPort(true);
    sim.setPunches(SomePunches(3000));
    ZkClient c(Options(sim, Transport::Udp));
    EXPECT_EQ(ReadAll(c).size(), 3000);
}

TEST(ZkClient, ALostUdpPartIsAskedForAgainUpToThreeTimes)
{
    struct Case {
        Fault fault;
        int times;
        bool read;
    };
    const Case cases[] = {
        {Fault::NoReply, 1, true},        // the whole part lost
        {Fault::CutMidTransfer, 1, true}, // half of its datagrams lost
        {Fault::NoReply, 3, true},
        {Fault::NoReply, 4, false},       // lost four times: the read fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 times").arg(c.times).toStdString());
        ZkSimulator sim;
        sim.setPunches(SomePunches(3000)); // 40-byte records: 120 KB, 8 parts of 16 KB
        sim.failNext(c.fault, CMD_DATA_RDY, c.times);
        ClientOptions o = Options(sim, Transport::Udp);
        // A lost part is noticed only when this time runs out, so the case with four losses would
        // be slow with the usual 1500 ms.
        o.timeoutMs = 500;
        ZkClient client(o);
        if (c.read) {
            const auto recs = ReadAll(client);
            ASSERT_EQ(recs.size(), 3000);
            EXPECT_EQ(recs.last().userId, QStringLiteral("3999"));
            // Each loss costs one more request on top of the 8 parts: 9 in all after one loss, 11
            // after three.
            EXPECT_EQ(sim.requests(CMD_DATA_RDY), 8 + c.times);
        } else {
            try {
                ReadAll(client);
                FAIL() << "read went through";
            } catch (const TerminalError& e) {
                EXPECT_TRUE(e.text().contains(QStringLiteral("did not answer"))) << e.what();
            }
            // One request and three repeats, all for the first part; the read gives up before it
            // asks for a second one.
            EXPECT_EQ(sim.requests(CMD_DATA_RDY), 4);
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
    // Only one off from the right key, and the refusal must already come from Connect, before any
    // data is asked for.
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
    // Exactly one clear command arrived, so the client did not send it twice.
    EXPECT_EQ(sim.clearCount(), 1);
}

TEST_P(ZkClientTransports, FaultsEndTheReadWithAClearErrorAndWithinTheTimeLimit)
{
    struct Case {
        Fault fault;
        quint16 command;
        const char* says;
    };
    // The faults hit different steps of ReadAll, from connecting to freeing the data, and a
    // refusal at that last step fails the read too. A cut differs by transport: TCP sees the
    // connection close, while UDP has no connection to lose and only notices the silence.
    const Case cases[] = {
        {Fault::NoReply, CMD_CONNECT, "did not answer"},
        {Fault::BadChecksum, CMD_DISABLEDEVICE, "bad checksum"},
        {Fault::ErrorAnswer, CMD_DATA_WRRQ, "refused"},
        {Fault::ErrorAnswer, CMD_FREE_DATA, "refused"},
        {Fault::Cut, CMD_GET_FREE_SIZES, GetParam() == Transport::Tcp ? "cut" : "did not answer"},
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
        // Room for three waits of 1500 ms, which are 4500 ms; a client that went on waiting step
        // after step would go over it.
        EXPECT_LT(t.elapsed(), 5000);
        // Outside the try block, so this also checks that Exit does not throw after a failed read.
        client.Exit();
        // the fault was once: the next read gets everything
        ZkClient again(Options(sim, GetParam()));
        EXPECT_EQ(ReadAll(again).size(), 3000);
    }
}

TEST(ZkClient, AConnectionCutInTheMiddleOfATcpTransferEndsTheRead)
{
    ZkSimulator sim;
    sim.setPunches(SomePunches(3000));
    // Unlike a UDP part, a part cut off over TCP is not asked for again, since the connection it
    // would come over is gone.
    sim.failNext(Fault::CutMidTransfer, CMD_DATA_RDY);
    ZkClient c(Options(sim, Transport::Tcp));
    try {
        ReadAll(c);
        FAIL() << "read went through";
    } catch (const TerminalError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("cut"))) << e.what();
    }
}

TEST(ZkClient, ALogThatIsNoWholeNumberOfRecordsFailsInsteadOfGuessing)
{
    ZkSimulator sim;
    sim.setPunches(SomePunches(10));
    ZkClient c(Options(sim, Transport::Tcp));
    c.Connect();
    // The status counted 10 records; a count of 7 or 0 does not split the 400 bytes.
    for (const int count : {7, 0}) {
        try {
            c.ReadAttendance(count);
            FAIL() << "read went through with a count of " << count;
        } catch (const TerminalError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("records"))) << e.what();
        }
    }
    // 400 bytes over 10 records give 40 each. It is the same client without a new Connect, so the
    // two refused counts must leave the session usable.
    EXPECT_EQ(c.ReadAttendance(10).size(), 10);
}

// The returned word becomes the end of the test's name, where only letters, digits and underscores
// may stand.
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
