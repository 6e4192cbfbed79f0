#pragma once
// One poll cycle of the attendance monitor off the window's thread: every
// terminal in list order is read into a transaction file of its own and,
// for kinds whose read gives the maker's layout, converted into a file of
// its own in ProgTrans. A terminal that fails is reported and the next one
// follows. The window processes each file as it is reported.

#include "client/attendance/ClockSettings.h"
#include "client/attendance/monitor/EmployeeLookup.h"

#include <QAtomicInt>
#include <QObject>
#include <QThreadPool>
#include <QVector>
#include <memory>

namespace prismara {

class TClockTransReadClient;

// Clocks rows through provider "InitAutoPullClockList", in the server's order.
QVector<TClockRec> LoadClockList(QString* error = nullptr);

class TAttendancePoller : public QObject {
    Q_OBJECT
public:
    explicit TAttendancePoller(QObject* parent = nullptr);
    ~TAttendancePoller() override;

    // Starts a cycle; false while one runs.
    bool RunPollCycle(const QVector<TClockRec>& clocks, const TTablePick& pick);
    bool IsBusy() const { return m_busy.loadAcquire() != 0; }
    // Asks a running cycle to end after the terminal it is reading.
    void RequestStop() { m_stop.storeRelease(1); }
    bool WaitForIdle(int timeoutMs);

    TClockTransReadClient& Reader() { return *m_reader; }

signals:
    // `fileName` holds transaction lines (BioStar's layout when suprema);
    // `readFile` is the terminal's own file of this read.
    void fileReady(qint16 clockId, bool suprema, const QString& fileName, const QString& readFile);
    void terminalFailed(qint16 clockId, const QString& error);
    void cycleFinished();

private:
    std::unique_ptr<TClockTransReadClient> m_reader;
    QThreadPool m_worker;
    QAtomicInt m_busy = 0;
    QAtomicInt m_stop = 0;
};

} // namespace prismara
