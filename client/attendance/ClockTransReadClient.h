#pragma once
// `TClockTransReadClient`: the one object through which the program talks to
// attendance terminals of all nine kinds. Prepare it for a terminal with
// InitReader and ParseClockSettings, then either call ReadTerminal (blocks
// the calling thread) or StartRead / StartCycle, which run on the reader's
// worker thread and report by signal, so the window never freezes. Reads are
// one at a time; every wait for a terminal, program or library is limited.

#include "client/attendance/ClockSettings.h"
#include "client/attendance/ReadContext.h"

#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <QVector>

namespace prismara {

class TClockTransReadClient : public QObject {
    Q_OBJECT
public:
    explicit TClockTransReadClient(QObject* parent = nullptr);
    ~TClockTransReadClient() override;

    // Sets the kind (0..8) and keeps the monitor's table and field names.
    void InitReader(int kind, const QString& tableName, const QString& idField, const QString& nameField,
                    const QString& photoField, const QString& badgeField);
    void ParseClockSettings(const QString& settingsText, const QString& terminalIds, qint16 clockId,
                            qint32 connectionType);

    // Read mode (SourceFile empty): reads the terminal; FileName comes in as
    // the proposed name and goes out naming the file that holds the data.
    // Convert mode: converts SourceFile into FileName (which may then name
    // another file to process). False on failure; LastError() says why.
    bool ReadTerminal(QString& FileName, const QString& SourceFile = {});

    // The same on the worker thread; readFinished reports. False (and nothing
    // starts) while a read or cycle is running.
    bool StartRead(const QString& FileName, const QString& SourceFile = {});
    // Reads every terminal in turn into a new file of the Trans folder; a
    // terminal that fails is reported and the next one is read.
    bool StartCycle(const QVector<TClockRec>& clocks);
    bool IsBusy() const;
    bool WaitForIdle(int timeoutMs);

    QString LastError() const;
    TClock_Setting Settings() const;
    quint8 Kind() const;
    QString TableName() const { return m_tableName; }
    QString IdField() const { return m_idField; }
    QString NameField() const { return m_nameField; }
    QString PhotoField() const { return m_photoField; }
    QString BadgeField() const { return m_badgeField; }

    // Where programs and libraries come from, and the time limits; tests
    // and the setup point them elsewhere.
    void SetVendorBackends(const terminals::VendorBackends& backends);
    void SetPrograms(const TerminalPrograms& programs);
    void SetWaits(int settleMs, int terminalWaitMs, int statusWaitMs);

signals:
    void readFinished(bool ok, const QString& fileName, const QString& error);
    void terminalRead(qint16 clockId, bool ok, const QString& fileName, const QString& error);
    void cycleFinished(int readCount, int failedCount);

private:
    ReadContext Snapshot() const;
    bool Dispatch(ReadContext& ctx, QString& FileName, const QString& SourceFile);
    bool Run(ReadContext ctx, QString& FileName, const QString& SourceFile);

    mutable QMutex m_stateMutex; // settings, kind, last error
    QMutex m_readMutex;          // one read at a time; guards the hand-reader channel
    QThreadPool m_worker;
    QAtomicInt m_busy = 0;

    TClock_Setting m_settings;
    quint8 m_kind = 0;
    QString m_tableName, m_idField, m_nameField, m_photoField, m_badgeField;
    TerminalPrograms m_programs;
    terminals::VendorBackends m_vendors;
    HandPunchChannel m_handPunch;
    int m_settleMs = 1000;
    int m_terminalWaitMs = 5000;
    int m_statusWaitMs = 60000;
    QString m_lastError;
};

} // namespace prismara
