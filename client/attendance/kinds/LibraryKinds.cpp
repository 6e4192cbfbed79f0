// Terminals read through their makers' libraries (hand readers, iGuard,
// VP-II S). The call orders follow what the libraries expect; on a platform
// without the library the kind reports that it is not available.

#include "client/attendance/TerminalFiles.h"
#include "client/attendance/kinds/Kinds.h"
#include "framework/core/AppPaths.h"
#include "framework/core/Language.h"
#include "platform/terminals/TerminalError.h"
#include "platform/terminals/TransFiles.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QTime>

namespace prismara {

using terminals::TEmp_Trans_Rec;

namespace {

bool NotAvailable(ReadContext& ctx)
{
    return ctx.Fail(QStringLiteral("%1 terminals are %2").arg(ReaderKindName(ctx.kind), terminals::NotAvailableText()));
}

// Unlike the unconditional cut in ReadAmano, this also works when the folder has no final slash.
QString FolderWithoutSeparator()
{
    QString f = AppFolder();
    if (f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

// Reads past the end as 0, so a short reply from a library looks like one padded with zeros. The
// index must not be negative.
quint8 Byte(const QByteArray& b, int i)
{
    return i < b.size() ? static_cast<quint8>(b[i]) : 0;
}

} // namespace

bool ReaderKindAvailable(quint8 kind, const terminals::VendorBackends& vendors)
{
    // Creates a backend and drops it at once, so the question costs one start of the factory. A
    // kind not listed below needs no such library and counts as available.
    const auto answers = [](const auto& factory) { return factory && factory() != nullptr; };
    switch (kind) {
    case rkHandPunch: return answers(vendors.handPunch);
    case rkIGuard: return answers(vendors.iGuard);
    case rkVp: return answers(vendors.vp);
    case rkAmano: return answers(vendors.amano);
    default: return true;
    }
}

QString KindNotAvailableText(quint8 kind)
{
    return LangText(QStringLiteral("أجهزة %1 غير متاحة على هذا النظام"),
                    QStringLiteral("%1 terminals are not available on this platform"))
        .arg(ReaderKindName(kind));
}

bool ReadHandPunch(ReadContext& ctx, QString& FileName)
{
    // The library and channel live in the context, not in this call, so a later read with the same
    // context finds them and does not load or install them again. ctx.handPunch must not be null.
    HandPunchChannel& hp = *ctx.handPunch;
    if (!hp.dll)
        hp.dll = ctx.vendors.handPunch ? ctx.vendors.handPunch() : nullptr;
    if (!hp.dll)
        return NotAvailable(ctx);
    terminals::IHandPunchDll& dll = *hp.dll;
    const TClock_Setting& s = ctx.settings;
    // 1 is a modem and 2 the network; every other setting is treated as a direct serial line.
    const quint8 connection = s.ConnectionType == 1 || s.ConnectionType == 2 ? static_cast<quint8>(s.ConnectionType) : 0;
    hp.connection = connection;
    bool result = false;
    if (connection == 0 || connection == 1) {
        // A channel of 0 means none is installed. The library counts ports from zero, so ComPort 1
        // is passed as 0.
        if (hp.channel == 0)
            hp.channel = dll.rsiInstallChannel(s.ComPort - 1);
        if (hp.channel == 0)
            return ctx.Fail(QStringLiteral("The hand reader's serial channel could not be installed"));
        if (connection == 0) {
            if (dll.rsiOpenDirectChannel(hp.channel, s.Baud) != 0)
                return ctx.Fail(QStringLiteral("The hand reader's serial port did not open"));
        } else {
            // A refused initialisation text leaves only a message, and dialling goes on.
            if (!s.InitString.isEmpty() && dll.rsiSetModemInitString(hp.channel, s.InitString) != 0)
                ctx.error = QStringLiteral("The modem refused its initialisation text");
            if (dll.rsiOpenModemChannel(hp.channel, s.Baud, s.PhoneNo, 1) != 0)
                return ctx.Fail(QStringLiteral("The hand reader's modem did not connect"));
        }
    } else {
        dll.rsiStartupWsock();
        dll.rsiSetPings(2);
        if (hp.channel == 0)
            hp.channel = dll.rsiInitWsock(s.IPAddress.toLatin1(), s.TCPPort);
        if (hp.channel == 0)
            return ctx.Fail(QStringLiteral("The hand reader at %1 did not answer").arg(s.IPAddress));
    }
    QByteArray info(64, '\0');
    if (dll.rsiSetHandReader(hp.channel, 0, info) != 0) {
        ctx.error = QStringLiteral("The hand reader did not answer");
    } else {
        // From here an empty log counts as a successful read.
        result = true;
        for (;;) {
            // A fresh zeroed buffer for each element keeps bytes of the previous one from being
            // taken for new data.
            QByteArray element(32, '\0');
            int answer = dll.rsiGetDataLogElement(hp.channel, element, 0);
            // One call and up to three retries, so four failures in a row end the loop.
            for (int retry = 0; answer != 0 && retry < 3; ++retry)
                answer = dll.rsiGetDataLogElement(hp.channel, element, 0);
            // Byte 8 tells the kind of element: 0 ends the log, 7 is a punch, and other kinds are
            // passed over.
            if (answer != 0 || Byte(element, 8) == 0)
                break;
            if (Byte(element, 8) != 7)
                continue;
            // Bytes 6, 5 and 4 hold year, month and day: 24, 3, 5 is 2024-03-05. Bytes 3 and 2
            // hold hour and minute.
            const QDate date(2000 + Byte(element, 6), Byte(element, 5), Byte(element, 4));
            if (!date.isValid()) {
                // The result stays true, so the punches written before this one are still handed
                // on, along with the message.
                ctx.error = QStringLiteral("The hand reader sent a punch with no real date; the read stops there");
                break;
            }
            TEmp_Trans_Rec rec;
            rec.TransDate = date.year() * 10000 + date.month() * 100 + date.day();
            rec.Minutes = Byte(element, 3) * 60 + Byte(element, 2);
            // Five bytes become ten hex digits: 00 00 00 12 34 gives "0000001234".
            rec.SetBadge(QString::fromLatin1(element.mid(12, 5).toHex().toUpper()));
            rec.State = 2;
            rec.ClockId = s.ClockId;
            if (!WriteTransLine(FileName, rec)) {
                ctx.error = QStringLiteral("Cannot write \"%1\"").arg(FileName);
                result = false;
                break;
            }
        }
    }
    // A network channel stays open in hp.channel, and the next read takes it up again; serial and
    // modem channels are closed each time.
    if (connection != 2)
        dll.rsiCloseChannel(hp.channel);
    // A negative setting would become a huge wait in the unsigned cast, so it is raised to 0
    // first.
    QThread::msleep(static_cast<unsigned long>(qMax(ctx.settleMs, 0)));
    return result;
}

bool ReadIGuard(ReadContext& ctx, QString& FileName)
{
    std::unique_ptr<terminals::IIGuardDll> dll = ctx.vendors.iGuard ? ctx.vendors.iGuard() : nullptr;
    if (!dll)
        return NotAvailable(ctx);
    const TClock_Setting& s = ctx.settings;
    if (!dll->Initialize())
        return ctx.Fail(QStringLiteral("The iGuard library did not start"));
    // An empty version is taken as no answer. The library has started by now, so each exit from
    // here on has to call Exit.
    if (dll->GetVersion(s.IPAddress).isEmpty()) {
        dll->Exit();
        return ctx.Fail(QStringLiteral("The iGuard terminal at %1 did not answer").arg(s.IPAddress));
    }
    dll->Login(s.IPAddress, s.UserName, s.Password);
    FileName = NewTransFileName(FileName);
    bool result = dll->Export(s.IPAddress, FileName);
    if (!result) {
        ctx.error = QStringLiteral("The iGuard terminal at %1 did not export its log").arg(s.IPAddress);
    } else {
        // Converting into a second file leaves the terminal's own export under FileName if the
        // conversion fails.
        QString converted = NewTransFileName(QString());
        result = ConvertIGuard(ctx, converted, FileName);
        if (result) {
            FileName = converted;
            // The log is purged only after the export has been converted, because the terminal
            // holds the only other copy of the punches.
            if (ctx.clockReset)
                dll->PurgeAccessLog(s.IPAddress);
        }
    }
    dll->Exit();
    return result;
}

QString VpEventLine(const QByteArray& e, int secondParity)
{
    QString id;
    // Bytes 7 and 8 are always part of the ID, even when 0; bytes 9 to 14 only when they are not
    // 0.
    id += QChar(Byte(e, 7));
    id += QChar(Byte(e, 8));
    for (int i = 9; i <= 14; ++i)
        if (Byte(e, i) != 0)
            id += QChar(Byte(e, i));
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // Byte 6 counts in steps of two seconds, and the parity supplies the odd one: 15 with parity 1
    // gives 31. Bytes 24, 3, 5, 8, 30, 15 with ID 42 give 20240305;083031;00000000000042;00. The
    // texts go in through one arg() call, so a percent sign in the ID is not taken for a
    // placeholder.
    return QStringLiteral("%1%2%3;%4%5%6;000000000000%7;00")
        .arg(2000 + Byte(e, 1), 4, 10, QLatin1Char('0'))
        .arg(two(Byte(e, 2)), two(Byte(e, 3)), two(Byte(e, 4)), two(Byte(e, 5)), two(Byte(e, 6) * 2 + secondParity), id);
}

bool ReadVp(ReadContext& ctx, QString& FileName)
{
    std::unique_ptr<terminals::IVpDll> dll = ctx.vendors.vp ? ctx.vendors.vp() : nullptr;
    if (!dll)
        return NotAvailable(ctx);
    // Events are appended below, so lines of an earlier read would otherwise stay in front. With
    // no events the file is never created, and the read still succeeds.
    if (QFile::exists(FileName) && !QFile::remove(FileName))
        return ctx.Fail(QStringLiteral("Cannot delete the old file \"%1\"").arg(FileName));
    if (dll->OpenComPort(FolderWithoutSeparator(), ctx.settings.ComPort, 1600, 0) != 3)
        return ctx.Fail(QStringLiteral("The VP-II S port did not open"));
    // The run goes on until the library says it has sent everything.
    QDeadlineTimer deadline(ctx.statusWaitMs);
    bool ended = false;
    while (!ended) {
        // The limit is for the whole run and is not renewed by a message, so a long log needs a
        // larger statusWaitMs.
        if (deadline.hasExpired()) {
            dll->CloseComPort();
            return ctx.Fail(QStringLiteral("The VP-II S terminal did not finish within %1 s").arg(ctx.statusWaitMs / 1000));
        }
        // Waits at most 200 ms at a time, and less near the end, so the limit is checked often.
        const int message = dll->NextMessage(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 200)));
        if (message == 11086) {
            // The event is written and the file closed before NextProcess asks the library to go
            // on, so a later failure cannot lose it.
            const QString line = VpEventLine(dll->GetEventData(), QTime::currentTime().second() % 2);
            QFile f(FileName);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(line.toUtf8() + "\r\n") < 0) {
                dll->CloseComPort();
                return ctx.Fail(QStringLiteral("Cannot write \"%1\"").arg(FileName));
            }
            dll->NextProcess();
        } else if (message >= 11108 && message <= 11114) {
            dll->NextProcess();
        } else if (message == 11085) {
            // The end of the data: the library is told to go on once more, the port is closed, and
            // its exit code must become 1. This wait has a limit of its own, so the method can
            // take up to twice statusWaitMs.
            dll->NextProcess();
            dll->CloseComPort();
            QDeadlineTimer closing(ctx.statusWaitMs);
            while (dll->GetExitCode() != 1) {
                if (closing.hasExpired())
                    return ctx.Fail(QStringLiteral("The VP-II S library did not finish closing"));
                QThread::msleep(10);
            }
            ended = true;
        }
    }
    return true;
}

} // namespace prismara
