// ZK terminals through the native network client. The whole log is read
// before anything is written; the terminal's log is cleared only after every
// line reached the disk, so a cut connection or a failed write loses nothing.
// A terminal that was told to disable its keypad is always enabled again:
// staff cannot punch on a disabled terminal.

#include "client/attendance/TerminalFiles.h"
#include "client/attendance/kinds/Kinds.h"
#include "framework/core/Log.h"
#include "platform/terminals/TerminalError.h"
#include "platform/terminals/zk/ZkClient.h"

#include <QFile>
#include <QFileInfo>

namespace prismara {

using namespace terminals;

namespace {

QVector<TEmp_Trans_Rec> ToTransactions(const QVector<zk::Attendance>& log, qint16 clockId)
{
    QVector<TEmp_Trans_Rec> out;
    out.reserve(log.size());
    for (const zk::Attendance& a : log) {
        TEmp_Trans_Rec rec;
        rec.TransDate = a.time.year * 10000 + a.time.month * 100 + a.time.day;
        rec.SetBadge(a.userId);
        rec.State = a.inOutMode == 0 ? 0 : a.inOutMode == 1 ? 1 : 2;
        rec.Minutes = a.time.hour * 60 + a.time.minute;
        rec.ClockId = clockId;
        out.append(rec);
    }
    return out;
}

// Drops a file this read created when nothing went into it.
void DropIfEmpty(const QString& fileName)
{
    if (QFileInfo(fileName).size() == 0)
        QFile::remove(fileName);
}

// The comm key is a number the terminal keeps in 32 bits.
bool ParseCommKey(const QString& password, quint32* key)
{
    const QString text = password.trimmed();
    if (text.isEmpty()) {
        *key = 0;
        return true;
    }
    bool ok = false;
    *key = text.toUInt(&ok);
    return ok;
}

// Enables the terminal after a read that may have disabled it: on the open
// session when it still answers, else on a new one. Returns an empty text, or
// what the operator must know when the terminal stays disabled. Only the
// enable after a failed read is logged: a good read every poll would flood the log.
QString EnableAgain(std::unique_ptr<zk::ZkClient>& client, const zk::ClientOptions& options, qint16 clockId, bool afterFailure)
{
    QString why;
    if (client) {
        try {
            client->Enable();
            client->Exit();
            if (afterFailure)
                WriteLogLine(QStringLiteral("Terminal %1 (ZKEM): keypad enabled again after the failed read").arg(clockId));
            return {};
        } catch (const TerminalError& e) {
            why = e.text();
        }
        client.reset();
    }
    try {
        zk::ZkClient fresh(options);
        fresh.Connect();
        fresh.Enable();
        fresh.Exit();
        WriteLogLine(QStringLiteral("Terminal %1 (ZKEM): keypad enabled again on a new connection after the read").arg(clockId));
        return {};
    } catch (const TerminalError& e) {
        why = e.text();
    }
    WriteLogLine(QStringLiteral("Terminal %1 (ZKEM): the keypad could not be enabled again: %2").arg(clockId).arg(why));
    return QStringLiteral("the terminal may still be disabled (staff cannot punch): %1").arg(why);
}

} // namespace

bool ReadZkem(ReadContext& ctx, QString& FileName)
{
    const TClock_Setting& s = ctx.settings;
    if (s.ConnectionType != 2)
        return ctx.Fail(QStringLiteral("ZK terminals on serial or modem lines are not supported; use TCP/IP"));
    const QString problem = CheckClockSetting(s, ctx.kind);
    if (!problem.isEmpty())
        return ctx.Fail(problem);

    zk::ClientOptions options;
    options.host = s.IPAddress;
    options.port = static_cast<quint16>(s.TCPPort);
    options.timeoutMs = ctx.terminalWaitMs;
    if (!ParseCommKey(s.Password, &options.commKey))
        return ctx.Fail(QStringLiteral("The comm key \"%1\" (setting \"Password\") is not a whole number from 0 to 4294967295").arg(s.Password));
    QVector<TEmp_Trans_Rec> recs;
    // Older terminals answer on UDP only: TCP refused at once means try UDP.
    std::unique_ptr<zk::ZkClient> client;
    for (const zk::Transport transport : {zk::Transport::Tcp, zk::Transport::Udp}) {
        options.transport = transport;
        client = std::make_unique<zk::ZkClient>(options);
        try {
            client->Connect();
            break;
        } catch (const TerminalError& e) {
            const bool tryUdp = transport == zk::Transport::Tcp && client->TcpRefused();
            client.reset();
            if (!tryUdp)
                return ctx.Fail(e.text());
        }
    }
    // From here on the terminal may be disabled, even when an answer is lost.
    const auto fail = [&](const QString& why) {
        const QString stuck = EnableAgain(client, options, s.ClockId, true);
        return ctx.Fail(stuck.isEmpty() ? why : why + QStringLiteral("; ") + stuck);
    };
    try {
        client->Disable();
        const int count = client->AttendanceCount();
        recs = ToTransactions(client->ReadAttendance(count), s.ClockId);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }

    QString writeError;
    try {
        FileName = NewTransFileName(FileName);
        if (!AppendTransLines(FileName, recs, &writeError)) {
            DropIfEmpty(FileName);
            return fail(writeError + QStringLiteral("; the terminal keeps its log"));
        }
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()) + QStringLiteral("; the terminal keeps its log"));
    }
    if (ctx.clockReset) {
        try {
            client->ClearAttendance();
        } catch (const TerminalError& e) {
            // The lines are safe on disk; a log not cleared is read again next time.
            ctx.error = e.text();
        }
    }
    const QString stuck = EnableAgain(client, options, s.ClockId, false);
    if (!stuck.isEmpty())
        ctx.error = ctx.error.isEmpty() ? stuck : ctx.error + QStringLiteral("; ") + stuck;
    return true;
}

} // namespace prismara
