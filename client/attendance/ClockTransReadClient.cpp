/*
 * Reads terminals, or converts files already fetched from them, either on the caller's thread or
 * on a single background thread. Each request works on a ReadContext copied by Snapshot, which Run
 * passes to Dispatch, where the reader kind selects the function to call. m_stateMutex guards the
 * configuration and the last error and is held only briefly, while m_readMutex is held for a whole
 * read so that two never overlap. m_busy admits one background job at a time, and results of such
 * jobs come back as signals emitted from the worker thread.
 */
#include "client/attendance/ClockTransReadClient.h"

#include "client/attendance/TerminalFiles.h"
#include "client/attendance/kinds/Kinds.h"
#include "client/session/GeneralSettings.h"
#include "framework/core/Log.h"

#include <QThread>
#include <QtConcurrent>

#include <exception>

namespace prismara {

TClockTransReadClient::TClockTransReadClient(QObject* parent)
    : QObject(parent), m_programs(TerminalPrograms::FromIni()), m_vendors(terminals::PlatformVendorBackends())
{
    // One thread that never expires, so background jobs run one after another on the same thread.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
    EnsureTerminalFolders();
}

TClockTransReadClient::~TClockTransReadClient()
{
    // Background jobs use this object, so destruction blocks until the running one has finished,
    // which for a cycle means all its terminals.
    m_worker.waitForDone();
}

void TClockTransReadClient::InitReader(int kind, const QString& tableName, const QString& idField,
                                       const QString& nameField, const QString& photoField, const QString& badgeField)
{
    QMutexLocker lock(&m_stateMutex);
    // Clamping keeps a wrong number from wrapping into a valid kind: 256 becomes 255, which
    // Dispatch refuses, where a bare cast would give 0. Negative numbers become 0, the Acroprint
    // kind.
    m_kind = static_cast<quint8>(qBound(0, kind, 255));
    m_tableName = tableName;
    m_idField = idField;
    m_nameField = nameField;
    m_photoField = photoField;
    m_badgeField = badgeField;
}

void TClockTransReadClient::ParseClockSettings(const QString& settingsText, const QString& terminalIds,
                                               qint16 clockId, qint32 connectionType)
{
    // The prefix is needed because this method hides the free function of the same name. Parsing
    // happens before the lock is taken, so other threads wait only for the copy.
    const TClock_Setting parsed = prismara::ParseClockSettings(settingsText, terminalIds, clockId, connectionType);
    QMutexLocker lock(&m_stateMutex);
    m_settings = parsed;
}

QString TClockTransReadClient::LastError() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_lastError;
}

TClock_Setting TClockTransReadClient::Settings() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_settings;
}

quint8 TClockTransReadClient::Kind() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_kind;
}

void TClockTransReadClient::SetVendorBackends(const terminals::VendorBackends& backends)
{
    QMutexLocker lock(&m_stateMutex);
    m_vendors = backends;
}

void TClockTransReadClient::SetPrograms(const TerminalPrograms& programs)
{
    QMutexLocker lock(&m_stateMutex);
    m_programs = programs;
}

void TClockTransReadClient::SetWaits(int settleMs, int terminalWaitMs, int statusWaitMs)
{
    QMutexLocker lock(&m_stateMutex);
    m_settleMs = settleMs;
    m_terminalWaitMs = terminalWaitMs;
    m_statusWaitMs = statusWaitMs;
}

// Copies everything a read needs, so setters called during a read affect only later ones. The
// start methods call it before queuing their job, so GeneralSetup is read on the caller's thread.
ReadContext TClockTransReadClient::Snapshot() const
{
    QMutexLocker lock(&m_stateMutex);
    ReadContext ctx;
    ctx.settings = m_settings;
    ctx.kind = m_kind;
    ctx.clockReset = GeneralSetup.ClockReset;
    ctx.badgeDigits = GeneralSetup.BadgeDigits;
    ctx.programs = m_programs;
    ctx.vendors = m_vendors;
    ctx.settleMs = m_settleMs;
    ctx.terminalWaitMs = m_terminalWaitMs;
    ctx.statusWaitMs = m_statusWaitMs;
    return ctx;
}

bool TClockTransReadClient::Dispatch(ReadContext& ctx, QString& FileName, const QString& SourceFile)
{
    using Reader = bool (*)(ReadContext&, QString&);
    using Converter = bool (*)(ReadContext&, QString&, const QString&);
    // Both tables are indexed by ReaderKind and must keep the enum's order; a new kind needs an
    // entry in each and a new upper limit in the check below.
    static const Reader readers[] = {ReadAcroprint, ReadHandPunch, ReadIGuard, ReadIdti, ReadVp,
                                     ReadZkem,      ReadSuprema,   ReadAmano,  ReadDuoPass};
    static const Converter converters[] = {ConvertAcroprint, ConvertHandPunch, ConvertIGuard,
                                           ConvertIdti,      ConvertVp,        ConvertZkem,
                                           ConvertSuprema,   ConvertAmano,     ConvertDuoPass};
    const bool known = ctx.kind <= rkDuoPass;
    // An empty SourceFile means a live read from the terminal, otherwise the given file is
    // converted. Only the live read ends with the settling pause, after a reported failure too; a
    // negative wait counts as 0, since the cast to unsigned would make it huge.
    if (SourceFile.isEmpty()) {
        bool ok = false;
        if (known) {
            QString name = FileName;
            ok = readers[ctx.kind](ctx, name);
            FileName = name;
        } else {
            ctx.error = QStringLiteral("Unknown terminal kind %1").arg(ctx.kind);
        }
        // Terminals need a pause between sessions.
        QThread::msleep(static_cast<unsigned long>(qMax(ctx.settleMs, 0)));
        return ok;
    }
    if (!known) {
        ctx.error = QStringLiteral("Unknown terminal kind %1").arg(ctx.kind);
        return false;
    }
    QString name = FileName;
    const bool ok = converters[ctx.kind](ctx, name, SourceFile);
    FileName = name;
    return ok;
}

bool TClockTransReadClient::Run(ReadContext ctx, QString& FileName, const QString& SourceFile)
{
    QMutexLocker readLock(&m_readMutex);
    // The HandPunch state is shared by successive reads, so it is attached only once m_readMutex
    // is held.
    ctx.handPunch = &m_handPunch;
    bool ok = false;
    try {
        ok = Dispatch(ctx, FileName, SourceFile);
    } catch (const std::exception& e) {
        ctx.error = QString::fromLocal8Bit(e.what());
        ok = false;
    }
    // A message is logged whenever a reader left one, even if it returned true.
    if (!ctx.error.isEmpty())
        WriteLogLine(QStringLiteral("Terminal %1 (%2): %3").arg(ctx.settings.ClockId).arg(ReaderKindName(ctx.kind), ctx.error));
    QMutexLocker lock(&m_stateMutex);
    // Stored after every run, so a read without a message clears the error of the one before.
    m_lastError = ctx.error;
    return ok;
}

// Blocks the caller for the whole read, and first for any background read in progress. It leaves
// m_busy alone, so IsBusy does not report it.
bool TClockTransReadClient::ReadTerminal(QString& FileName, const QString& SourceFile)
{
    return Run(Snapshot(), FileName, SourceFile);
}

bool TClockTransReadClient::IsBusy() const
{
    return m_busy.loadAcquire() != 0;
}

bool TClockTransReadClient::WaitForIdle(int timeoutMs)
{
    return m_worker.waitForDone(timeoutMs);
}

bool TClockTransReadClient::StartRead(const QString& FileName, const QString& SourceFile)
{
    // Testing and claiming the flag is one atomic step, so of two simultaneous callers only one
    // gets to start a job.
    if (!m_busy.testAndSetAcquire(0, 1))
        return false;
    const ReadContext ctx = Snapshot();
    (void)QtConcurrent::run(&m_worker, [this, ctx, FileName, SourceFile] {
        QString name = FileName;
        const bool ok = Run(ctx, name, SourceFile);
        const QString error = LastError();
        // Released before the signal, so a slot that starts the next read from readFinished is not
        // refused as busy.
        m_busy.storeRelease(0);
        emit readFinished(ok, name, error);
    });
    return true;
}

bool TClockTransReadClient::StartCycle(const QVector<TClockRec>& clocks)
{
    if (!m_busy.testAndSetAcquire(0, 1))
        return false;
    // Taken once for the whole cycle: programs, vendors and waits stay the same for all clocks,
    // while kind and settings are replaced for each.
    const ReadContext base = Snapshot();
    (void)QtConcurrent::run(&m_worker, [this, base, clocks] {
        int good = 0, bad = 0;
        for (const TClockRec& clock : clocks) {
            ReadContext ctx = base;
            ctx.kind = clock.ReaderKind;
            ctx.settings = prismara::ParseClockSettings(clock.Settings, clock.TerminalIds, clock.ClockId, clock.ConnectionType);
            const QString reserved = NewTerminalReadFile();
            QString name = reserved;
            const bool ok = Run(ctx, name, QString());
            // A reader may put its data in a file of its own and change the name, which leaves the
            // reserved file over. After a failure both names are passed to RemoveIfEmpty.
            if (name != reserved || !ok)
                RemoveIfEmpty(reserved);
            if (!ok)
                RemoveIfEmpty(name);
            ok ? ++good : ++bad;
            // The file name is sent only for a good read. A failed terminal does not stop the
            // cycle, and an empty list goes straight to cycleFinished(0, 0).
            emit terminalRead(clock.ClockId, ok, ok ? name : QString(), LastError());
        }
        m_busy.storeRelease(0);
        emit cycleFinished(good, bad);
    });
    return true;
}

} // namespace prismara
