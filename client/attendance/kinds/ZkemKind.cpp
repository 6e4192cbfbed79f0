// ZK terminals through the native network client. The whole log is read
// before anything is written; the terminal's log is cleared only after every
// line reached the disk, so a cut connection or a failed write loses nothing.

#include "client/attendance/TerminalFiles.h"
#include "client/attendance/kinds/Kinds.h"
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
    options.commKey = s.Password.isEmpty() ? 0u : s.Password.trimmed().toUInt();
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
    try {
        client->Disable();
        const int count = client->AttendanceCount();
        recs = ToTransactions(client->ReadAttendance(count), s.ClockId);
    } catch (const TerminalError& e) {
        client.reset(); // ends the session
        return ctx.Fail(e.text());
    }

    FileName = NewTransFileName(FileName);
    QString writeError;
    if (!AppendTransLines(FileName, recs, &writeError)) {
        DropIfEmpty(FileName);
        try {
            client->Enable();
        } catch (const TerminalError&) {
        }
        return ctx.Fail(writeError + QStringLiteral("; the terminal keeps its log"));
    }
    try {
        if (ctx.clockReset)
            client->ClearAttendance();
        client->Enable();
    } catch (const TerminalError& e) {
        // The lines are safe on disk; a log not cleared is read again next time.
        ctx.error = e.text();
    }
    client->Exit();
    return true;
}

} // namespace prismara
