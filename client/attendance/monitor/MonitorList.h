#pragma once
// The attendance monitor without its window: the rows it shows, the badge
// key, the ignore time, and reading a transaction file into rows with the
// counters the window shows. Tests drive it directly.

#include "platform/terminals/TransRecord.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>

namespace prismara {

// What the person lookup gives for one badge.
struct TEmployeeMatch {
    bool found = false;
    double empId = 0;       // the ID column, or the badge as a number
    qint64 autoNo = 0;      // the row's AutoNo (stored photos are fetched by it)
    QString name;           // the name column, or "New Employee"
    QByteArray photo;       // the photo column when it is a blob
    QString photoName;      // the photo column when it holds a stored file name
};

// One row of the monitor's list (`DsEmp`).
struct TMonitorRow {
    double Emp_id = 0;
    QString BadgeNo;
    QString EmpName;
    QString TrTime;      // hh:mm
    QString Trans_Date;  // DD-MM-YYYY
    bool Check_in = false;
    bool Check_out = false;
    QString Photo_out;   // the terminal's photo name
    QByteArray EMp_Image1;
    QString EMpIamagestr;
    qint64 AutoNo = 0;
    qint32 iTrTime = 0;
    qint32 iTrans_date = 0;
    qint32 ClockType = 0;
};

struct TMonitorCounters {
    int processed = 0; // "Processed records": punches not seen before by this list
    int days = 0;      // "Days count": dates not seen before by this list
    int errors = 0;    // "Errors count": lines that could not be read
    int added = 0;
};

// The badge as decimal digits padded on the left with "0" to `digits`
// characters; empty when the text is not a whole number (digits only, at
// most 18 of them, so 10-digit badges fit).
QString PadBadge(const QString& badge, int digits);

// "hh:mm" or "h:mm" as minutes after midnight; -1 when not a time of day.
int TimeOfDayMinutes(const QString& text);

// True when the ignore setting is on and the minutes lie before its time.
bool IsBeforeIgnoreTime(bool ignoreOn, const QString& ignoreTime, int minutes);

using EmployeeFinder = std::function<TEmployeeMatch(const QString& paddedBadge)>;

struct TProcessOptions {
    int badgeDigits = 5;
    bool ignoreOn = false;
    QString ignoreTime;
    bool suprema = false;  // BioStar's own blank-separated lines
    qint16 clockId = 0;    // for BioStar lines
    // Hears each line once it is handled (the progress bar); may be empty.
    std::function<void()> lineDone;
};

class TMonitorList {
public:
    const QVector<TMonitorRow>& Rows() const { return m_rows; }
    int Count() const { return int(m_rows.size()); }
    void Clear()
    {
        m_rows.clear();
        m_seenPunches.clear();
        m_seenDates.clear();
    }

    // The transaction as a row: known person or "New Employee".
    static TMonitorRow MakeRow(const terminals::TEmp_Trans_Rec& rec, const QString& paddedBadge,
                               const TEmployeeMatch& who, bool arabic);
    // False (nothing added) when a row with the same time, person and date
    // is already there.
    bool Add(const TMonitorRow& row);

    // Reads a transaction file (nothing when it does not exist). A line that
    // cannot be read is counted as an error and skipped; the rest go on.
    // Terminals give their whole log at every read, so a punch or a date
    // counts once however many files repeat it.
    TMonitorCounters ProcessTransFile(const QString& fileName, const TProcessOptions& options,
                                      const EmployeeFinder& find, bool arabic);

private:
    QVector<TMonitorRow> m_rows;
    QSet<QString> m_seenPunches;
    QSet<qint32> m_seenDates;
};

// "New Employee" in the text direction of the interface.
QString NewEmployeeText(bool arabic);

} // namespace prismara
