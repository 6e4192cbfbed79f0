#pragma once
// `TFullAutoPullForm`, "Employee attendance Search": while switched on it
// polls every terminal of `Clocks` on a timer (first cycle after 5 s, then
// every 30 s), each cycle on the poller's worker thread, and lists every
// transaction with the person found by badge in the picked table, that
// person's photo and the terminal's photo.

#include "client/attendance/monitor/AttendancePoller.h"
#include "client/attendance/monitor/EmployeeLookup.h"
#include "client/attendance/monitor/MonitorList.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace prismara {

class TFullAutoPullForm : public QWidget {
    Q_OBJECT
public:
    explicit TFullAutoPullForm(QWidget* parent = nullptr);
    ~TFullAutoPullForm() override;

    // The table picker's result: fills the four column lists from the
    // table's schema. False (with the reason shown) when it cannot be read.
    bool SetTable(const QString& table);
    // Chooses the columns by name; false when one is not in the lists.
    bool ChooseColumns(const QString& idField, const QString& nameField, const QString& photoField,
                       const QString& badgeField);
    TTablePick Pick() const;

    void SwitchOn();
    void SwitchOff();
    bool Polling() const { return m_polling; }
    // One cycle now (the timer calls it); false when one runs or the pick is
    // not usable.
    bool RunPollCycle();
    TAttendancePoller& Poller() { return *m_poller; }
    void SetIntervals(int firstMs, int laterMs);

    // Reads one transaction file into the list.
    TMonitorCounters ProcessTransFile(const QString& fileName, bool suprema, qint16 clockId);
    TEmployeeMatch FindEmployee(const QString& paddedBadge);
    void LoadImages();

    // Stops polling and closes; while a cycle runs the window closes when it ends.
    void StopAttendanceMonitor();
    // The Close button: nothing while polling is on, else StopAttendanceMonitor.
    void CloseClick();

    const TMonitorList& List() const { return m_list; }
    QTableWidget* Grid() const { return m_grid; }
    QTableWidget* SearchGrid() const { return m_searchGrid; }
    // One row per terminal: its name and how its last read went.
    QTableWidget* TerminalGrid() const { return m_terminals; }
    QPushButton* CloseButton() const { return m_close; }
    QLabel* PersonPicture() const { return m_personPicture; }
    QLabel* TerminalPicture() const { return m_terminalPicture; }
    QPushButton* ToggleButton() const { return m_toggle; }
    QProgressBar* ProgressBar() const { return m_progress; }
    int ErrorsCount() const { return m_totals.errors; }
    int ProcessedCount() const { return m_totals.processed; }
    int DaysCount() const { return m_totals.days; }

    // Filter of the list and search of the picked table by the typed ID and name.
    void Filter(const QString& id, const QString& name);
    bool SearchTable(const QString& id, const QString& name);

signals:
    void cycleEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildUi();
    void pickTable();
    void tick();
    void onFileReady(qint16 clockId, bool suprema, const QString& fileName, const QString& readFile);
    void onCycleFinished();
    void appendGridRow(const TMonitorRow& row);
    void showCounters();
    void showSearchPhoto();
    void showTerminals();
    void setTerminalStatus(qint16 clockId, const QString& status);

    std::unique_ptr<TAttendancePoller> m_poller;
    std::unique_ptr<TEmployeeFinder> m_finder;
    TPhotoCache m_photos;
    TMonitorList m_list;
    TMonitorCounters m_totals;
    QVector<TClockRec> m_clocks;
    bool m_clocksLoaded = false;
    bool m_polling = false;
    bool m_closeWhenIdle = false;
    int m_firstMs = 5000, m_laterMs = 30000;

    QTimer* m_timer = nullptr;
    QLineEdit* m_table = nullptr;
    QPushButton* m_tableButton = nullptr;
    QComboBox* m_idField = nullptr;
    QComboBox* m_nameField = nullptr;
    QComboBox* m_photoField = nullptr;
    QComboBox* m_badgeField = nullptr;
    QPushButton* m_toggle = nullptr;
    QPushButton* m_close = nullptr;
    QLineEdit* m_filterId = nullptr;
    QLineEdit* m_filterName = nullptr;
    QTableWidget* m_grid = nullptr;
    QTableWidget* m_searchGrid = nullptr;
    QTableWidget* m_terminals = nullptr;
    QVector<TEmployeeMatch> m_searchRows;
    QLabel* m_personPicture = nullptr;
    QLabel* m_terminalPicture = nullptr;
    QLabel* m_connecting = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_counters = nullptr;
    QLabel* m_status = nullptr;
};

// Opens a new monitor, which becomes the newest one.
TFullAutoPullForm* ShowAttendanceMonitor();
// Stops and closes the newest monitor, if any.
void StopAttendanceMonitor();

} // namespace prismara
