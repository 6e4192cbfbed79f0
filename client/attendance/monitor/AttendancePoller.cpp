/*
 * Loads the terminal definitions and reads them one after another on a single worker thread,
 * reporting each result by signal. RunPollCycle takes the m_busy flag, hands copies of the
 * terminal list and the table pick to the worker, and returns at once. The worker gives up the
 * flag before it announces the end of the cycle. m_stop is looked at between terminals, so a stop
 * request never cuts a read short.
 */
#include "client/attendance/monitor/AttendancePoller.h"

#include "client/attendance/ClockTransReadClient.h"
#include "client/attendance/TerminalFiles.h"
#include "client/session/RemoteData.h"
#include "platform/dataset/ClientDataSet.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>
#include <QtConcurrent>

namespace prismara {

QVector<TClockRec> LoadClockList(QString* error)
{
    QVector<TClockRec> clocks;
    dataset::ClientDataSet ds;
    OpenRemoteDataSet(ds, QStringLiteral("InitAutoPullClockList"), QStringLiteral("Select * From Clocks "), true);
    // Only a failed open sets the error. A table with no terminals also gives an empty list but
    // leaves the error alone, so a caller can tell the two apart.
    if (!ds.isActive()) {
        if (error)
            *error = QStringLiteral("The terminal list could not be read.");
        return clocks;
    }
    for (ds.first(); !ds.eof(); ds.next()) {
        TClockRec rec;
        rec.ReaderKind = ReaderKindOfClockType(ds.value(QStringLiteral("Clock_Type")).toInt());
        rec.ClockId = qint16(ds.value(QStringLiteral("Clock_ID")).toInt());
        rec.Settings = ds.value(QStringLiteral("Settings")).toString();
        rec.ConnectionType = qint16(ds.value(QStringLiteral("Connection_Type")).toInt());
        rec.TerminalIds = ds.value(QStringLiteral("Terminal_ID")).toString();
        rec.Name = ds.value(QStringLiteral("Clock_Name")).toString();
        clocks.append(rec);
    }
    return clocks;
}

TAttendancePoller::TAttendancePoller(QObject* parent)
    : QObject(parent), m_reader(std::make_unique<TClockTransReadClient>())
{
    // One thread is the limit because the cycles share the one m_reader.
    m_worker.setMaxThreadCount(1);
}

TAttendancePoller::~TAttendancePoller()
{
    // The worker's lambda uses this object, so destruction has to wait until it has returned.
    // Asking for a stop first shortens the wait to the terminal in progress.
    RequestStop();
    m_worker.waitForDone();
}

bool TAttendancePoller::WaitForIdle(int timeoutMs)
{
    // The flag is looked at every 10 ms. True means the worker has given up the flag;
    // cycleFinished may still be on its way.
    QDeadlineTimer deadline(timeoutMs);
    while (IsBusy()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

bool TAttendancePoller::RunPollCycle(const QVector<TClockRec>& clocks, const TTablePick& pick)
{
    // Test and set are one atomic step, so of two callers only one starts a cycle and the other
    // gets false.
    if (!m_busy.testAndSetAcquire(0, 1))
        return false;
    // Clears a stop request left from an earlier cycle. It follows the busy check so that a
    // refused call cannot cancel a stop meant for the running cycle.
    m_stop.storeRelease(0);
    (void)QtConcurrent::run(&m_worker, [this, clocks, pick] {
        for (const TClockRec& clock : clocks) {
            if (m_stop.loadAcquire())
                break;
            TClockTransReadClient& reader = *m_reader;
            reader.InitReader(clock.ReaderKind, pick.table, pick.idField, pick.nameField, pick.photoField, pick.badgeField);
            reader.ParseClockSettings(clock.Settings, clock.TerminalIds, clock.ClockId, clock.ConnectionType);
            // Each terminal reads into a file of its own: the previous
            // terminal's file may still wait for the window to take it.
            const QString reserved = NewTerminalReadFile();
            // The reader may put another path into readFile, so the reserved name is kept apart
            // for comparison afterwards.
            QString readFile = reserved;
            const bool read = reader.ReadTerminal(readFile);
            if (readFile != reserved)
                RemoveIfEmpty(reserved);
            if (!read) {
                RemoveIfEmpty(readFile);
                emit terminalFailed(clock.ClockId, reader.LastError());
                continue;
            }
            // A program's own output stays the terminal's file of this read
            // when its lines went into a converted file.
            const QString ownFile = readFile != reserved && QFile::exists(reserved) ? reserved : readFile;
            const bool suprema = clock.ReaderKind == rkSuprema;
            QString processFile = readFile;
            // Amano and Suprema reads give the maker's layout; the other
            // kinds' readers already write transaction lines.
            if (clock.ReaderKind == rkAmano || suprema) {
                processFile = terminals::NewTransFileNameIn(ProgTransFolder(), QString());
                // This second overload converts readFile into processFile. When it fails, the raw
                // read is left on disk and the next terminal follows.
                if (!reader.ReadTerminal(processFile, readFile)) {
                    RemoveIfEmpty(processFile);
                    emit terminalFailed(clock.ClockId, reader.LastError());
                    continue;
                }
            }
            emit fileReady(clock.ClockId, suprema, processFile, ownFile);
        }
        // The flag is cleared before the signal so that a receiver of cycleFinished finds the
        // poller idle and can start the next cycle or close.
        m_busy.storeRelease(0);
        emit cycleFinished();
    });
    return true;
}

} // namespace prismara
