/*
 * Reads a simulated ZK terminal over real local connections and checks the transfer lines, the
 * terminal's own log and its keypad state together. The fixture fills the simulator with three
 * punches and points the reader at its port; a test then queues faults or changes settings and
 * calls ReadTerminal. The rule behind these tests is the order of a read: disable the keypad,
 * fetch the log, put the lines on disk, clear the log if asked, enable the keypad. A failure at
 * one step must neither lose punches nor leave the keypad off without saying so. The last tests
 * cover reads on the worker and cycles over several terminals.
 */
#include "TerminalTestSupport.h"

#include "framework/core/AppPaths.h"

#include "platform/terminals/zk/ZkProtocol.h"
#include "tests/support/zksim/ZkSimulator.h"

#include <QDir>
#include <QSignalSpy>

#include <csignal>
#include <sys/resource.h>

using namespace prismara;
using prismara::zksim::Fault;
using prismara::zksim::Punch;
using prismara::zksim::ZkSimulator;
namespace zk = prismara::terminals::zk;

namespace {

// Files may not grow past `bytes` while it lives: writes beyond fail as on
// a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The signal is ignored before the limit is set, because its default action ends the
        // process. Once it is ignored, a write past the limit just returns an error.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights. The limit holds for the whole process, so keep
        // the object's life as short as possible.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first and the handler second, so that no write can meet the limit
        // while the default action is in force.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class ZkemReader : public TerminalTest {
protected:
    void SetUp() override
    {
        TerminalTest::SetUp();
        sim.addUser(QStringLiteral("00417"), QStringLiteral("Salma"));
        // The times turn into minutes of the day with the seconds dropped: 7:58:12 is 478,
        // 17:02:40 is 1022 and midnight is 0. The last number of each punch, 0, 1 and 4, becomes
        // direction 0, 1 and 2 in the line.
        sim.addPunch(Punch{QStringLiteral("00417"), zk::ZkTime{2024, 3, 5, 7, 58, 12}, 1, 0});
        sim.addPunch(Punch{QStringLiteral("00417"), zk::ZkTime{2024, 3, 5, 17, 2, 40}, 1, 1});
        sim.addPunch(Punch{QStringLiteral("12"), zk::ZkTime{2024, 3, 6, 0, 0, 0}, 15, 4});
        Prepare(sim.port());
    }
    // May be called again within a test to change the settings. The extra text becomes a line of
    // its own, and 3 is the clock id that ends each transfer line.
    void Prepare(quint16 port, const QString& extra = {})
    {
        reader->InitReader(rkZkem, {}, {}, {}, {}, {});
        reader->ParseClockSettings(QStringLiteral("IP Address=127.0.0.1\nTCP Port=%1\n%2").arg(port).arg(extra), QStringLiteral("1"), 3, 2);
    }
    QStringList TransFiles() const { return QDir(TransFolder()).entryList(QDir::Files); }

    ZkSimulator sim;
    // The id 00417 keeps its leading zeros, so it must be handled as text all the way through.
    const QByteArray threeLines = "20240305,00417,478,0,3,\r\n"
                                  "20240305,00417,1022,1,3,\r\n"
                                  "20240306,12,0,2,3,\r\n";
};

TEST_F(ZkemReader, ThreePunchesBecomeThreeLinesAndTheLogStaysWithoutClearing)
{
    QString name = TransFolder() + QStringLiteral("proposed.Tmp");
    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    EXPECT_EQ(name, TransFolder() + QStringLiteral("proposed.Tmp"));
    EXPECT_EQ(Read(name), threeLines);
    // No clearing was asked for, so the terminal must keep its punches, and the keypad that was
    // off during the read must be on again.
    EXPECT_EQ(sim.punches().size(), 3);
    EXPECT_EQ(sim.clearCount(), 0);
    EXPECT_TRUE(sim.keypadEnabled());
}

TEST_F(ZkemReader, ClearingEmptiesTheTerminalOnlyAfterTheLinesAreOnDisk)
{
    // ClockReset asks for the terminal's log to be cleared once the read has succeeded.
    GeneralSetup.ClockReset = true;
    QString name = TransFolder() + QStringLiteral("a.Tmp");
    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    EXPECT_EQ(Read(name), threeLines);
    EXPECT_TRUE(sim.punches().isEmpty());
    EXPECT_EQ(sim.clearCount(), 1);
    EXPECT_TRUE(sim.keypadEnabled());
}

TEST_F(ZkemReader, AFailingDiskWriteKeepsTheTerminalsLog)
{
    GeneralSetup.ClockReset = true;
    QString name = TransFolder() + QStringLiteral("full.Tmp");
    {
        // The first line takes 25 bytes and all three take 71, so the write fails partway. The
        // inner block ends the limit before the checks and the second read.
        const FileSizeLimit limit(30); // room for one line, not three
        EXPECT_FALSE(reader->ReadTerminal(name));
    }
    EXPECT_TRUE(reader->LastError().contains(QStringLiteral("keeps its log"))) << reader->LastError().toStdString();
    EXPECT_EQ(sim.punches().size(), 3);
    EXPECT_EQ(sim.clearCount(), 0);
    EXPECT_TRUE(sim.keypadEnabled());
    // The partly written file must be gone, or its one line could later be imported as if it were
    // a full read.
    EXPECT_TRUE(TransFiles().isEmpty()) << TransFiles().join(QLatin1Char(' ')).toStdString();

    // The same name works again and all three punches arrive, since the failed read neither
    // cleared the log nor left a file in the way.
    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    EXPECT_EQ(Read(name), threeLines);
    EXPECT_TRUE(sim.punches().isEmpty());
}

TEST_F(ZkemReader, ACutConnectionWritesNothingAndTheNextReadGetsEverything)
{
    GeneralSetup.ClockReset = true;
    QVector<Punch> many;
    for (int i = 0; i < 2000; ++i)
        many.append(Punch{QString::number(i), zk::ZkTime{2024, 3, 5, 8, i % 60, 0}, 1, 0});
    sim.setPunches(many);
    // The connection breaks while the log is being sent, after part of it may have arrived. The
    // fault is used up by the first read, so the second one runs undisturbed.
    sim.failNext(Fault::CutMidTransfer, zk::CMD_DATA_RDY);
    QString name = TransFolder() + QStringLiteral("cut.Tmp");
    EXPECT_FALSE(reader->ReadTerminal(name));
    EXPECT_TRUE(reader->LastError().contains(QStringLiteral("cut"))) << reader->LastError().toStdString();
    EXPECT_TRUE(TransFiles().isEmpty());
    EXPECT_EQ(sim.punches().size(), 2000);
    EXPECT_TRUE(sim.keypadEnabled());

    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    // Exactly 2000 lines means that nothing was lost in the cut and that nothing from the first
    // attempt was added twice.
    EXPECT_EQ(terminals::CountFileLines(name), 2000);
    EXPECT_TRUE(sim.punches().isEmpty());
}

TEST_F(ZkemReader, CommKeyComesFromThePasswordAndAProposedNameInUseIsNotOverwritten)
{
    sim.setCommKey(123456);
    Prepare(sim.port(), QStringLiteral("Password=123456"));
    QString name = TransFolder() + QStringLiteral("taken.Tmp");
    Write(name, "keep me\r\n");
    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    // ReadTerminal picks another name when the proposed one exists and returns it through the
    // argument, so callers must use the name as it is after the call.
    EXPECT_NE(name, TransFolder() + QStringLiteral("taken.Tmp"));
    EXPECT_EQ(Read(TransFolder() + QStringLiteral("taken.Tmp")), QByteArray("keep me\r\n"));
    EXPECT_EQ(Read(name), threeLines);

    // The simulator still expects 123456, so a key of 1 is refused, and the message must name the
    // comm key as the cause.
    Prepare(sim.port(), QStringLiteral("Password=1"));
    QString other = TransFolder() + QStringLiteral("b.Tmp");
    EXPECT_FALSE(reader->ReadTerminal(other));
    EXPECT_TRUE(reader->LastError().contains(QStringLiteral("comm key")));
}

TEST_F(ZkemReader, EveryFailureAfterDisableLeavesTheTerminalEnabled)
{
    // Each case ties a fault to the command it strikes. readSucceeds turns true once the lines are
    // on disk: faults at the clear or enable step no longer make the read fail.
    struct Case {
        zksim::Fault fault;
        quint16 command;
        bool readSucceeds;
    };
    const Case cases[] = {
        {Fault::Cut, zk::CMD_DISABLEDEVICE, false},   // disabled, but the answer never came
        {Fault::Cut, zk::CMD_GET_FREE_SIZES, false},  // the connection cut right after disable
        {Fault::ErrorAnswer, zk::CMD_DATA_WRRQ, false},
        {Fault::BadChecksum, zk::CMD_DATA_WRRQ, false},
        {Fault::ErrorAnswer, zk::CMD_CLEAR_ATTLOG, true}, // the lines are on disk; the log stays
        {Fault::Cut, zk::CMD_ENABLEDEVICE, true},     // enabled again on a new connection
    };
    GeneralSetup.ClockReset = true;
    const QVector<Punch> three = sim.punches();
    // TCP goes first because closeTcp is not undone within the test.
    for (const bool udp : {false, true}) {
        if (udp)
            sim.closeTcp(); // the reader goes on over UDP, where a cut is silence
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 over %2").arg(c.command).arg(udp ? "UDP" : "TCP").toStdString());
            // The punches are put back for each case, as the case with the lost enable answer gets
            // as far as clearing the log.
            sim.setPunches(three);
            sim.failNext(c.fault, c.command);
            const int sessionsBefore = sim.sessions();
            QString name = TransFolder() + QStringLiteral("f%1_%2.Tmp").arg(c.command).arg(udp);
            EXPECT_EQ(reader->ReadTerminal(name), c.readSucceeds) << reader->LastError().toStdString();
            EXPECT_TRUE(sim.keypadEnabled());
            EXPECT_FALSE(reader->LastError().contains(QStringLiteral("still be disabled"))) << reader->LastError().toStdString();
            // A TCP cut ends the session, so the reader opens one for the read and another for the
            // enable. Over UDP nothing closes, so sessions are not counted there.
            if (c.fault == Fault::Cut && !udp)
                EXPECT_EQ(sim.sessions(), sessionsBefore + 2); // a second session just to enable it
            if (c.readSucceeds)
                EXPECT_EQ(Read(name), threeLines);
            else
                EXPECT_EQ(sim.punches().size(), 3);
        }
    }
    // The log tells of each enable after a failed read (4 over each transport)
    // and of each that took a new connection (the lost enable answer, twice).
    const QString log = QString::fromUtf8(Read(LogFileName()));
    // Four failing cases on two transports make 8, and the lost enable answer on each transport
    // adds 2.
    EXPECT_EQ(log.count(QStringLiteral("Terminal 3 (ZKEM): keypad enabled again")), 10) << log.toStdString();
    // The three cut cases over TCP each need a new connection, and the lost enable answer over UDP
    // adds the fourth.
    EXPECT_EQ(log.count(QStringLiteral("on a new connection")), 4) << log.toStdString();
}

TEST_F(ZkemReader, ATerminalThatCannotBeEnabledAgainIsReported)
{
    // The first fault breaks the read while the keypad is off; the second swallows both attempts
    // to turn it on again. With no further way to enable it, the error text has to warn that the
    // terminal may still be disabled.
    sim.failNext(Fault::Cut, zk::CMD_GET_FREE_SIZES);
    sim.failNext(Fault::NoReply, zk::CMD_ENABLEDEVICE, 2); // neither on the cut session nor on a new one
    QString name = TransFolder() + QStringLiteral("stuck.Tmp");
    EXPECT_FALSE(reader->ReadTerminal(name));
    EXPECT_TRUE(reader->LastError().contains(QStringLiteral("still be disabled"))) << reader->LastError().toStdString();
    EXPECT_FALSE(sim.keypadEnabled());
}

TEST_F(ZkemReader, OlderTerminalsWithEightByteRecordsGiveTheUserIdsOfTheirUserTable)
{
    // With 8-byte punch records the id is looked up in the user table, whose records come in two
    // sizes. The 72-byte form holds the id as text, so 00417 survives there.
    for (const int userSize : {72, 28}) {
        SCOPED_TRACE(userSize);
        sim.setRecordSize(8);
        sim.setUserRecordSize(userSize);
        QString name = TransFolder() + QStringLiteral("old%1.Tmp").arg(userSize);
        ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
        // The 28-byte table keeps ids as numbers: 00417 comes back as 417.
        EXPECT_EQ(Read(name), userSize == 72 ? threeLines
                                             : QByteArray("20240305,417,478,0,3,\r\n"
                                                          "20240305,417,1022,1,3,\r\n"
                                                          "20240306,12,0,2,3,\r\n"));
    }
}

TEST_F(ZkemReader, ACommKeyThatIsNoNumberTheTerminalKeepsIsRefusedClearly)
{
    // One key is below zero and the other is above 4294967295, the largest 32-bit value.
    for (const QString& key : {QStringLiteral("-5"), QStringLiteral("99999999999")}) {
        Prepare(sim.port(), QStringLiteral("Password=") + key);
        QString name = TransFolder() + QStringLiteral("k.Tmp");
        EXPECT_FALSE(reader->ReadTerminal(name));
        EXPECT_TRUE(reader->LastError().contains(QStringLiteral("is not a whole number from 0 to 4294967295")))
            << reader->LastError().toStdString();
        // No session was opened, so the key is checked before the reader connects.
        EXPECT_EQ(sim.sessions(), 0);
    }
}

TEST_F(ZkemReader, ATerminalThatRefusesTcpIsReadOverUdp)
{
    GeneralSetup.ClockReset = true;
    // The settings stay as they were, with TCP/IP as the connection type and a single port; the
    // reader itself turns to UDP when TCP is refused. Reading and clearing must both work that
    // way.
    sim.closeTcp();
    QString name = TransFolder() + QStringLiteral("udp.Tmp");
    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    EXPECT_EQ(Read(name), threeLines);
    EXPECT_TRUE(sim.punches().isEmpty());
}

TEST_F(ZkemReader, SerialAndModemZkTerminalsAreNotSupported)
{
    // Only the connection changes, to type 0 with a COM port; the reader kind set in SetUp stays
    // in force.
    reader->ParseClockSettings(QStringLiteral("COM=1"), QStringLiteral("1"), 3, 0);
    QString name = TransFolder() + QStringLiteral("s.Tmp");
    EXPECT_FALSE(reader->ReadTerminal(name));
    EXPECT_TRUE(reader->LastError().contains(QStringLiteral("not supported")));
}

TEST_F(ZkemReader, AReadOnTheWorkerReportsBySignal)
{
    // The spy is made before the read starts so that the signal cannot be missed. It carries the
    // success flag, the final file name and the error text, in that order.
    QSignalSpy finished(reader.get(), &TClockTransReadClient::readFinished);
    ASSERT_TRUE(reader->StartRead(TransFolder() + QStringLiteral("async.Tmp")));
    // The first read is still running, so this call is refused rather than queued.
    EXPECT_FALSE(reader->StartRead(TransFolder() + QStringLiteral("second.Tmp"))); // one at a time
    ASSERT_TRUE(finished.wait(10000));
    const QList<QVariant> args = finished.takeFirst();
    EXPECT_TRUE(args[0].toBool()) << args[2].toString().toStdString();
    EXPECT_EQ(Read(args[1].toString()), threeLines);
    // By the time the signal arrives the reader must be free, so that a handler can start the next
    // read.
    EXPECT_FALSE(reader->IsBusy());
}

TEST_F(ZkemReader, ACycleGoesOnPastATerminalThatFails)
{
    // A second simulator ignores the connect command, so the cycle meets a timeout, then a kind
    // that this platform cannot read, and only then a working terminal.
    ZkSimulator silent;
    silent.failNext(Fault::NoReply, zk::CMD_CONNECT);
    const auto clock = [](qint16 id, quint8 kind, quint16 port) {
        TClockRec r;
        r.ClockId = id;
        r.ReaderKind = kind;
        r.ConnectionType = 2;
        r.TerminalIds = QStringLiteral("1");
        r.Settings = QStringLiteral("IP Address=127.0.0.1\nTCP Port=%1").arg(port);
        return r;
    };
    QSignalSpy perTerminal(reader.get(), &TClockTransReadClient::terminalRead);
    QSignalSpy done(reader.get(), &TClockTransReadClient::cycleFinished);
    ASSERT_TRUE(reader->StartCycle({clock(1, rkZkem, silent.port()), clock(2, rkHandPunch, 0), clock(3, rkZkem, sim.port())}));
    ASSERT_TRUE(done.wait(20000));
    // Each terminal gives one signal, in the order of the list: value 1 is success, 2 the file
    // name and 3 the error text.
    ASSERT_EQ(perTerminal.size(), 3);
    EXPECT_FALSE(perTerminal[0][1].toBool());
    EXPECT_TRUE(perTerminal[0][3].toString().contains(QStringLiteral("did not answer")));
    EXPECT_FALSE(perTerminal[1][1].toBool());
    EXPECT_TRUE(perTerminal[1][3].toString().contains(QStringLiteral("not available on this platform")));
    EXPECT_TRUE(perTerminal[2][1].toBool()) << perTerminal[2][3].toString().toStdString();
    EXPECT_EQ(Read(perTerminal[2][2].toString()), threeLines);
    // The end signal counts one terminal read and two failed.
    EXPECT_EQ(done[0][0].toInt(), 1);
    EXPECT_EQ(done[0][1].toInt(), 2);
}
