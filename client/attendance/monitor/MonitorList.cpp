/*
 * Turns transaction files into the rows of an attendance list and counts what was new in them.
 * ProcessTransFile parses each line into a record, brings the badge to one padded form, counts the
 * punch, then looks the person up and passes the result through MakeRow to Add. The sets of seen
 * punches and dates belong to the list and outlive a call, so reading the same log again adds
 * nothing to those two counts until Clear empties them.
 */
#include "client/attendance/monitor/MonitorList.h"

#include "framework/core/IntDates.h"

#include <QFile>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTextStream>

namespace prismara {

using terminals::TEmp_Trans_Rec;

QString NewEmployeeText(bool arabic)
{
    return arabic ? QStringLiteral("موظف جديد") : QStringLiteral("New Employee");
}

// Zeros are stripped before padding so that one number has one key: with 5 digits, 7, 007 and
// 0000007 all give 00007. A number longer than the width is kept whole, not cut.
QString PadBadge(const QString& badge, int digits)
{
    const QString t = badge.trimmed();
    if (!terminals::IsDigitsOnly(t))
        return {};
    // Leading zeros do not count towards the length of the number.
    qsizetype first = 0;
    // Stops one short of the end so that a badge of zeros keeps its last 0.
    while (first < t.size() - 1 && t[first] == QLatin1Char('0'))
        ++first;
    const QString number = t.mid(first);
    if (number.size() > 18)
        return {};
    return number.rightJustified(qMax(1, digits), QLatin1Char('0'));
}

// Seconds are accepted and dropped: 8:05:30 gives 8 * 60 + 5 = 485.
int TimeOfDayMinutes(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::\\d{2})?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return -1;
    const int h = m.captured(1).toInt(), mi = m.captured(2).toInt();
    if (h > 23 || mi > 59)
        return -1;
    return h * 60 + mi;
}

// The limit itself does not count as before: with 08:00, minute 479 is ignored and 480 stays. A
// setting that is no time of day gives -1 and ignores nothing.
bool IsBeforeIgnoreTime(bool ignoreOn, const QString& ignoreTime, int minutes)
{
    if (!ignoreOn)
        return false;
    const int limit = TimeOfDayMinutes(ignoreTime);
    return limit >= 0 && minutes < limit;
}

TMonitorRow TMonitorList::MakeRow(const TEmp_Trans_Rec& rec, const QString& paddedBadge, const TEmployeeMatch& who,
                                  bool arabic)
{
    TMonitorRow row;
    row.BadgeNo = paddedBadge;
    if (who.found) {
        row.Emp_id = who.empId;
        row.EmpName = who.name;
        row.AutoNo = who.autoNo;
        row.EMp_Image1 = who.photo;
        row.EMpIamagestr = who.photoName;
    } else {
        row.Emp_id = paddedBadge.toDouble();
        row.EmpName = NewEmployeeText(arabic);
    }
    // A state other than 0 or 1 leaves both flags off, as with BioStar lines, whose state is set
    // to 2.
    row.Check_in = rec.State == 0;
    row.Check_out = rec.State == 1;
    row.iTrTime = rec.Minutes;
    row.TrTime = QStringLiteral("%1:%2").arg(rec.Minutes / 60, 2, 10, QLatin1Char('0')).arg(rec.Minutes % 60, 2, 10, QLatin1Char('0'));
    row.iTrans_date = rec.TransDate;
    row.Trans_Date = YMDToText(rec.TransDate);
    row.Photo_out = rec.Text;
    row.ClockType = rec.ClockId;
    return row;
}

// State and terminal are not compared, so the first row for a person in a given minute stands.
bool TMonitorList::Add(const TMonitorRow& row)
{
    for (const TMonitorRow& r : m_rows)
        if (r.iTrTime == row.iTrTime && r.Emp_id == row.Emp_id && r.iTrans_date == row.iTrans_date)
            return false;
    m_rows.append(row);
    return true;
}

namespace {

// BioStar: badge, an unread field, YYYYMMDD, HHMM, separated by blanks.
bool ParseBioStarLine(const QString& line, qint16 clockId, TEmp_Trans_Rec& rec, bool& skip)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList f = line.trimmed().split(blanks, Qt::SkipEmptyParts);
    skip = false;
    if (f.size() < 4)
        return false;
    // Tested before the date and time, so a line with badge 0 is passed over without counting as
    // an error even when those fields do not parse.
    if (f[0] == QLatin1String("0")) {
        skip = true;
        return true;
    }
    bool okDate = false, okTime = false;
    const int date = f[2].toInt(&okDate);
    const int hhmm = f[3].toInt(&okTime);
    if (!okDate || !okTime || hhmm < 0 || hhmm % 100 > 59 || hhmm / 100 > 23)
        return false;
    rec = TEmp_Trans_Rec{};
    rec.SetBadge(f[0]);
    rec.TransDate = date;
    // HHMM is read as one number: 1745 gives 17 * 60 + 45 = 1065.
    rec.Minutes = hhmm / 100 * 60 + hhmm % 100;
    rec.State = 2;
    rec.ClockId = clockId;
    return true;
}

} // namespace

TMonitorCounters TMonitorList::ProcessTransFile(const QString& fileName, const TProcessOptions& options,
                                                const EmployeeFinder& find, bool arabic)
{
    TMonitorCounters c;
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return c;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Every line moves the progress, whatever becomes of it.
        const auto stepped = qScopeGuard([&options] {
            if (options.lineDone)
                options.lineDone();
        });
        if (line.trimmed().isEmpty())
            continue;
        TEmp_Trans_Rec rec;
        bool skip = false;
        const bool read = options.suprema ? ParseBioStarLine(line, options.clockId, rec, skip)
                                          : terminals::ParseTransLine(line, rec);
        if (skip)
            continue;
        const QString badge = read ? PadBadge(rec.Badge, options.badgeDigits) : QString();
        if (!read || badge.isEmpty() || rec.Minutes < 0 || rec.Minutes >= 24 * 60) {
            ++c.errors;
            continue;
        }
        const QString punch = QStringLiteral("%1|%2|%3|%4|%5")
                                  .arg(rec.TransDate)
                                  .arg(rec.Minutes)
                                  .arg(badge)
                                  .arg(rec.State)
                                  .arg(rec.ClockId);
        if (!m_seenPunches.contains(punch)) {
            m_seenPunches.insert(punch);
            ++c.processed;
            if (!m_seenDates.contains(rec.TransDate)) {
                m_seenDates.insert(rec.TransDate);
                ++c.days;
            }
        }
        // Comes after the counting: an ignored punch still counts as processed, but gets no lookup
        // and no row.
        if (IsBeforeIgnoreTime(options.ignoreOn, options.ignoreTime, rec.Minutes))
            continue;
        // Runs for repeated punches too, because Add needs the person's ID to recognise a row it
        // already has.
        const TEmployeeMatch who = find ? find(badge) : TEmployeeMatch{};
        if (Add(MakeRow(rec, badge, who, arabic)))
            ++c.added;
    }
    return c;
}

} // namespace prismara
