#pragma once
// How the dataset grids write dates and times. The default is the locale's
// short form; a program with date settings of its own points these at them.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>

namespace prismara::dataset {

struct TemporalDisplay {
    std::function<QString(const QDate&)> date;
    std::function<QString(const QTime&)> time;
};

// Empty members keep the locale's form. Call on the GUI thread.
void SetTemporalDisplay(TemporalDisplay display);

QString DisplayDate(const QDate& date);
QString DisplayTime(const QTime& time);
// A value whose time is midnight is a day: date columns come back as
// date-times on SQLite, and a "00:00:00" after every day is only noise.
QString DisplayDateTime(const QDateTime& value);

} // namespace prismara::dataset
