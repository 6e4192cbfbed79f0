#include "TerminalTestSupport.h"

#include "client/attendance/kinds/Kinds.h"
#include "platform/terminals/vendors/ScriptedVendors.h"

#include <QElapsedTimer>

using namespace prismara;
using namespace prismara::terminals;

namespace {

// Builds a 32-byte record with the date and time as plain binary numbers and the year as two
// digits, so 24 stands for 2024. The id starts at offset 12 and its bytes are read as hex digits:
// 00 00 04 17 00 becomes badge 0000041700.
QByteArray HandElement(quint8 type, quint8 year, quint8 month, quint8 day, quint8 hour, quint8 minute, const QByteArray& id)
{
    QByteArray e(32, '\0');
    e[2] = static_cast<char>(minute);
    e[3] = static_cast<char>(hour);
    e[4] = static_cast<char>(day);
    e[5] = static_cast<char>(month);
    e[6] = static_cast<char>(year);
    e[8] = static_cast<char>(type);
    e.replace(12, id.size(), id);
    return e;
}

} // namespace

class LibraryKinds : public TerminalTest {
protected:
    // The 6 is the clock id that ends the expected transaction lines. Connection 2 goes with the
    // tests that give an IP address, and those that give a COM port pass 0.
    void Use(quint8 kind, const QString& settings, qint32 connection = 2)
    {
        reader->InitReader(kind, {}, {}, {}, {}, {});
        reader->ParseClockSettings(settings, QStringLiteral("1"), 6, connection);
    }
    QString Proposed() const { return TransFolder() + QStringLiteral("p.Tmp"); }
};

TEST_F(LibraryKinds, WithoutTheMakersLibrariesTheKindsSayTheyAreNotAvailable)
{
    for (const quint8 kind : {rkHandPunch, rkIGuard, rkVp, rkAmano}) {
        Use(kind, QStringLiteral("IP Address=192.0.2.1"));
        QString name = Proposed();
        EXPECT_FALSE(reader->ReadTerminal(name)) << int(kind);
        EXPECT_TRUE(reader->LastError().contains(QStringLiteral("not available on this platform"))) << reader->LastError().toStdString();
    }
}

TEST_F(LibraryKinds, HandPunchDecodesPunchesAndKeepsItsSerialChannel)
{
    ScriptedHandPunch* dll = nullptr;
    VendorBackends backends = PlatformVendorBackends();
    backends.handPunch = [&] {
        auto d = std::make_unique<ScriptedHandPunch>();
        d->elements.enqueue({1, {}}); // one refused request is repeated
        d->elements.enqueue({0, HandElement(7, 24, 3, 5, 17, 2, QByteArray::fromHex("0000041700"))});
        d->elements.enqueue({0, HandElement(3, 24, 3, 5, 17, 3, QByteArray::fromHex("0000000001"))}); // not a punch
        // The raw pointer is used again after the first read, which works only because the reader
        // keeps this object for its serial channel.
        dll = d.get();
        return d;
    };
    reader->SetVendorBackends(backends);
    Use(rkHandPunch, QStringLiteral("COM=2\nBaude=9600"), 0);
    QString name = Proposed();
    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    EXPECT_EQ(Read(name), QByteArray("20240305,0000041700,1022,2,6,\r\n"));
    // 30 February passes as a punch by its type but has no valid date. The read still succeeds and
    // adds no line, so the file reads the same as before.
    dll->elements.enqueue({0, HandElement(7, 24, 2, 30, 8, 0, QByteArray::fromHex("0000000002"))}); // no such date
    ASSERT_TRUE(reader->ReadTerminal(name));
    // Two reads share one install, but each opens and closes its own connection, hence two calls
    // of direct and two of close.
    EXPECT_EQ(dll->calls.filter(QStringLiteral("install")), QStringList{QStringLiteral("install 1")});
    EXPECT_EQ(dll->calls.filter(QStringLiteral("direct")).size(), 2);
    EXPECT_EQ(dll->calls.filter(QStringLiteral("close")).size(), 2);
    EXPECT_EQ(Read(name), QByteArray("20240305,0000041700,1022,2,6,\r\n"));
}

TEST_F(LibraryKinds, HandPunchFailsWhenTheReaderDoesNotAnswer)
{
    VendorBackends backends = PlatformVendorBackends();
    backends.handPunch = [] {
        auto d = std::make_unique<ScriptedHandPunch>();
        d->readerAnswer = 5;
        return d;
    };
    reader->SetVendorBackends(backends);
    Use(rkHandPunch, QStringLiteral("IP Address=192.0.2.1"));
    QString name = Proposed();
    EXPECT_FALSE(reader->ReadTerminal(name));
}

TEST_F(LibraryKinds, IGuardExportsConvertsAndPurgesOnlyWhenAskedAndAllWentWell)
{
    QStringList calls;
    bool exportOk = true;
    VendorBackends backends = PlatformVendorBackends();
    backends.iGuard = [&] {
        struct Logged final : ScriptedIGuard {
            QStringList* out = nullptr;
            // The control is gone once ReadTerminal returns, so its log is copied out as it is
            // destroyed. Inside the struct, calls means the inherited member and not the test's
            // local list of the same name.
            ~Logged() override { *out = calls; }
        };
        auto d = std::make_unique<Logged>();
        d->out = &calls;
        // The factory captures by reference and runs again for the second read, so setting
        // exportOk to false below is enough to make that export fail.
        d->exportAnswer = exportOk;
        d->exportContent = "\"No\",\"Badge\",\"a\",\"b\",\"c\",\"Date\",\"Time\",\"d\",\"Dir\"\r\n"
                           "\"1\",\"0417\",\"a\",\"b\",\"c\",\"03/05/2024\",\"07:00\",\"d\",\"In\"\r\n";
        return d;
    };
    reader->SetVendorBackends(backends);
    // Asks for the terminal to be cleared after reading. The purge has to follow the export, since
    // it removes the records that the export fetches.
    GeneralSetup.ClockReset = true;
    Use(rkIGuard, QStringLiteral("IP Address=192.0.2.1\nUser Name=op\nPassword=12"));
    QString name = Proposed();
    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    EXPECT_EQ(Read(name), QByteArray("20240305,0417,420,0,6,\r\n"));
    EXPECT_EQ(calls, (QStringList{"initialize", "version 192.0.2.1", "login 192.0.2.1 op 12", "export 192.0.2.1",
                                  "purge 192.0.2.1", "exit"}));
    exportOk = false;
    name = Proposed();
    EXPECT_FALSE(reader->ReadTerminal(name));
    // After a failed export the punches may exist only in the terminal, so it must not be purged.
    // The library is still closed with exit.
    EXPECT_FALSE(calls.contains(QStringLiteral("purge 192.0.2.1")));
    EXPECT_EQ(calls.last(), QStringLiteral("exit"));
}

TEST_F(LibraryKinds, VpEventsBecomeLinesUntilTheLibraryCloses)
{
    QByteArray event(22, '\0');
    event[0] = 1;
    event[1] = 24;
    event[2] = 3;
    event[3] = 5;
    event[4] = 8;
    event[5] = 15;
    event[6] = 3; // 06 seconds, or 07 on an odd computer second
    event.replace(7, 4, "AB12");
    // Byte 6 holds half the seconds, and the second argument supplies the odd one: 3 * 2 + 0 = 6,
    // or 7 for an odd value. The four id characters are padded with zeros on the left to sixteen.
    const QString line = VpEventLine(event, 0);
    EXPECT_EQ(line, QStringLiteral("20240305;081506;000000000000AB12;00"));
    EXPECT_EQ(VpEventLine(event, 1), QStringLiteral("20240305;081507;000000000000AB12;00"));

    ScriptedVp* dll = nullptr;
    VendorBackends backends = PlatformVendorBackends();
    backends.vp = [&] {
        auto d = std::make_unique<ScriptedVp>();
        d->messages = QQueue<int>({11108, 11086, 11086, 11085});
        d->events = QQueue<QByteArray>({event, event});
        dll = d.get();
        return d;
    };
    reader->SetVendorBackends(backends);
    Use(rkVp, QStringLiteral("COM=4"), 0);
    QString name = Proposed();
    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    EXPECT_EQ(terminals::CountFileLines(name), 2);
    // The comparison stops before the seconds, because their last digit depends on the computer's
    // clock at the time of the read.
    EXPECT_TRUE(Read(name).startsWith("20240305;0815"));
}

TEST_F(LibraryKinds, AmanoDownloadsDecodesAndDeletesTheTerminalsLog)
{
    ScriptedAmano* control = nullptr;
    QStringList calls;
    VendorBackends backends = PlatformVendorBackends();
    backends.amano = [&] {
        struct Logged final : ScriptedAmano {
            QStringList* out = nullptr;
            ~Logged() override { *out = calls; }
        };
        auto d = std::make_unique<Logged>();
        d->out = &calls;
        d->terminalLog = "12345,2024-03-05 08:15,a,b,c,d,P1\r\n";
        // A busy answer is not a failure: the reader asks again until it gets OK.
        d->statuses = QQueue<QString>({QStringLiteral("busy"), QStringLiteral("OK")});
        control = d.get();
        return d;
    };
    reader->SetVendorBackends(backends);
    Use(rkAmano, QStringLiteral("IP Address=192.0.2.9\nTCP Port=5010"));
    QString name = Proposed();
    ASSERT_TRUE(reader->ReadTerminal(name)) << reader->LastError().toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(".Tmp")));
    EXPECT_EQ(Read(name), QByteArray("12345,2024-03-05 08:15,a,b,c,d,P1\r\n"));
    // The order protects the data: the log is deleted on the terminal only after it was fetched.
    // The local path is given without its trailing slash, which is what chopped(1) removes.
    EXPECT_EQ(calls, (QStringList{"port 5010", "overtime 0", QStringLiteral("lpath ") + folder().chopped(1),
                                  "connect 192.0.2.9", "fetch \\updata\\wdjl.wds", "delete \\updata\\wdjl.wds", "disconnect"}));
    Q_UNUSED(control);
}

TEST_F(LibraryKinds, AmanoWithNoDataSaysSoOnceAndFetchesNothing)
{
    QStringList calls;
    VendorBackends backends = PlatformVendorBackends();
    backends.amano = [&] {
        struct Logged final : ScriptedAmano {
            QStringList* out = nullptr;
            ~Logged() override { *out = calls; }
        };
        auto d = std::make_unique<Logged>();
        d->out = &calls;
        // An error status is reported as a terminal without data. Nothing is fetched, yet the
        // connection is still closed.
        d->status = QStringLiteral("error");
        return d;
    };
    reader->SetVendorBackends(backends);
    Use(rkAmano, QStringLiteral("IP Address=192.0.2.9"));
    QString name = Proposed();
    EXPECT_FALSE(reader->ReadTerminal(name));
    EXPECT_EQ(reader->LastError(), QStringLiteral("There is no data in the amano machine."));
    EXPECT_EQ(calls.filter(QStringLiteral("fetch")).size(), 0);
    EXPECT_EQ(calls.last(), QStringLiteral("disconnect"));
}

TEST_F(LibraryKinds, AmanoStatusWaitsHaveATimeLimit)
{
    VendorBackends backends = PlatformVendorBackends();
    backends.amano = [] {
        auto d = std::make_unique<ScriptedAmano>();
        d->status = QStringLiteral("busy");
        return d;
    };
    reader->SetVendorBackends(backends);
    // The status stays busy for good, so only these limits end the read. They are shorter than the
    // fixture's 1500 and 3000, and the bound of 5000 ms leaves room for a slow machine.
    reader->SetWaits(0, 500, 400);
    Use(rkAmano, QStringLiteral("IP Address=192.0.2.9"));
    QString name = Proposed();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(reader->ReadTerminal(name));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(reader->LastError().contains(QStringLiteral("did not answer")));
}
