/*
 * Implements the four vendor interfaces in memory. A test sets the answer fields and queues, lets
 * a reader work on the object and then compares `calls` with the order it expects. Plain answer
 * fields give the same value on each call, while queues are used up from the front and then fall
 * back to a fixed answer. NextMessage, GetExitCode, Status and DecodeLine leave no entry in the
 * log, so the expected list does not depend on how often a reader polls.
 */
#pragma once
// Scripted stand-ins for the makers' libraries: each answers from a script
// the test fills and logs every call, so tests check the call order and the
// reader's handling of the answers. Not thread-safe; one reader uses one.

#include "platform/terminals/vendors/VendorInterfaces.h"

#include <QFile>
#include <QQueue>
#include <QStringList>
#include <memory>

namespace prismara::terminals {

struct ScriptedHandPunch : IHandPunchDll {
    QStringList calls;
    // Handed out by both rsiInstallChannel and rsiInitWsock; 0 plays a failure of either, as the
    // interface defines it.
    int channel = 7;
    // openAnswer serves the direct and the modem channel alike; the log entry tells which one was
    // opened.
    int openAnswer = 0, modemInitAnswer = 0, readerAnswer = 0;
    // Each entry: the answer and, when 0, the element delivered.
    QQueue<std::pair<int, QByteArray>> elements;

    int rsiInstallChannel(int port) override { calls << QStringLiteral("install %1").arg(port); return channel; }
    int rsiOpenDirectChannel(int ch, int baud) override { calls << QStringLiteral("direct %1 %2").arg(ch).arg(baud); return openAnswer; }
    int rsiSetModemInitString(int ch, const QString& s) override { calls << QStringLiteral("init %1 %2").arg(ch).arg(s); return modemInitAnswer; }
    int rsiOpenModemChannel(int ch, int baud, const QString& phone, int f) override
    {
        calls << QStringLiteral("modem %1 %2 %3 %4").arg(ch).arg(baud).arg(phone).arg(f);
        return openAnswer;
    }
    void rsiStartupWsock() override { calls << QStringLiteral("wsock"); }
    void rsiSetPings(int n) override { calls << QStringLiteral("pings %1").arg(n); }
    int rsiInitWsock(const QByteArray& a, int port) override { calls << QStringLiteral("tcp %1 %2").arg(QString::fromLatin1(a)).arg(port); return channel; }
    // The info array stays as the caller passed it; only the return value is scripted.
    int rsiSetHandReader(int ch, int address, QByteArray&) override { calls << QStringLiteral("reader %1 %2").arg(ch).arg(address); return readerAnswer; }
    int rsiGetDataLogElement(int ch, QByteArray& element, int) override
    {
        calls << QStringLiteral("element %1").arg(ch);
        // An empty queue still answers 0, with a zeroed element, so a loop that reads up to type 0
        // ends even when the test queued nothing.
        if (elements.isEmpty()) {
            element = QByteArray(32, '\0'); // type 0: end of log
            return 0;
        }
        // The entry is used up even when its answer is an error, and element then keeps what the
        // caller had. With (5, {}) and (0, rec) queued, the first call returns 5 and the second
        // delivers rec.
        auto next = elements.dequeue();
        if (next.first == 0)
            element = next.second;
        return next.first;
    }
    void rsiCloseChannel(int ch) override { calls << QStringLiteral("close %1").arg(ch); }
};

struct ScriptedIGuard : IIGuardDll {
    QStringList calls;
    bool initializeAnswer = true;
    QString version = QStringLiteral("iGuard 1.0");
    QByteArray exportContent; // written to the export file
    bool exportAnswer = true;

    bool Initialize() override { calls << QStringLiteral("initialize"); return initializeAnswer; }
    QString GetVersion(const QString& a) override { calls << QStringLiteral("version %1").arg(a); return a.isEmpty() ? QString() : version; }
    bool Login(const QString& a, const QString& u, const QString& p) override
    {
        // The three-argument arg() fills the places in one pass, so a user name or password that
        // contains %1 is logged unchanged.
        calls << QStringLiteral("login %1 %2 %3").arg(a, u, p);
        return !a.isEmpty();
    }
    bool Export(const QString& a, const QString& fileName) override
    {
        // The file name is left out of the entry, so a temporary path does not change the expected
        // log.
        calls << QStringLiteral("export %1").arg(a);
        if (a.isEmpty() || !exportAnswer)
            return false;
        QFile f(fileName);
        // True only when the whole content was taken by the file; Truncate removes what an earlier
        // export left there.
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(exportContent) == exportContent.size();
    }
    void PurgeAccessLog(const QString& a) override { calls << QStringLiteral("purge %1").arg(a); }
    void Exit() override { calls << QStringLiteral("exit"); }
};

struct ScriptedVp : IVpDll {
    QStringList calls;
    int openAnswer = 3;
    QQueue<int> messages;        // message numbers in the order they arrive
    QQueue<QByteArray> events;   // one record per 11086 message
    // With 2 the answers are 0, 0, 1 and then 1 again for later polls, since the counter just goes
    // on below zero.
    int closePolls = 2;          // GetExitCode answers 0 this often, then 1

    int OpenComPort(const QString& folder, int port, int speed, int flag) override
    {
        calls << QStringLiteral("open %1 %2 %3").arg(port).arg(speed).arg(flag);
        Q_UNUSED(folder);
        return openAnswer;
    }
    // The timeout is ignored: an empty queue answers 0 at once, so tests do not wait.
    int NextMessage(int) override { return messages.isEmpty() ? 0 : messages.dequeue(); }
    // The fallback record has the 22 bytes the interface promises, which keeps reads at fixed
    // offsets inside it.
    QByteArray GetEventData() override { calls << QStringLiteral("event"); return events.isEmpty() ? QByteArray(22, '\0') : events.dequeue(); }
    void NextProcess() override { calls << QStringLiteral("next"); }
    void CloseComPort() override { calls << QStringLiteral("close"); }
    int GetExitCode() override { return closePolls-- > 0 ? 0 : 1; }
};

struct ScriptedAmano : IAmanoControl {
    QStringList calls;
    QString status = QStringLiteral("ok");
    // With "busy" and "ok" queued, two polls get these in turn and later ones get `status`.
    QQueue<QString> statuses;       // answered first, one per Status() call, then `status`
    QByteArray terminalLog;         // what a fetch of the log writes to the local file
    bool decodeUpper = false;       // DecodeLine answers the line unchanged (or upper-cased)

    void SetNetPort(int p) override { calls << QStringLiteral("port %1").arg(p); }
    void SetOverTime(int v) override { calls << QStringLiteral("overtime %1").arg(v); }
    void SetLPath(const QString& f) override { calls << QStringLiteral("lpath %1").arg(f); }
    void Connect(const QString& a, const QString& c) override { calls << QStringLiteral("connect %1").arg(a); Q_UNUSED(c); }
    void FetchFile(const QString& local, const QString& remote) override
    {
        calls << QStringLiteral("fetch %1").arg(remote);
        // The same content is written whichever remote file is named, and Truncate makes a second
        // fetch replace the first instead of adding to it.
        QFile f(local);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(terminalLog);
    }
    void SendFile(const QString& local, const QString& remote) override { calls << QStringLiteral("send %1").arg(remote); Q_UNUSED(local); }
    void DeleteFile(const QString& remote) override { calls << QStringLiteral("delete %1").arg(remote); }
    QString DecodeLine(const QString& line) override { return decodeUpper ? line.toUpper() : line; }
    void Disconnect() override { calls << QStringLiteral("disconnect"); }
    QString Status() override { return statuses.isEmpty() ? status : statuses.dequeue(); }
};

} // namespace prismara::terminals
