#pragma once
// Spreadsheets keep dates and times as day numbers ("serials") and tell them
// apart from other numbers only by the cell's number format. These helpers
// judge a format and turn a serial into the date, time or date-time it shows.
#include <QString>
#include <QVariant>

namespace prismara {

enum class NumberKind { Number, Date, DateTime, Time, Elapsed };

// The kind of one of the formats every workbook has without declaring it
// (ids 0 to 163 of a styles part).
NumberKind BuiltInFormatKind(int id);
// The kind of a format code such as "dd/mm/yyyy", "h:mm AM/PM", "0.00" (only
// its first section counts; quoted text, escapes and [colour] are ignored).
// "[h]:mm" and the like are Elapsed: a duration, which may pass a day.
NumberKind FormatCodeKind(const QString& code);

// The value a serial shows under a format of the kind: a QDate, QDateTime
// (UTC, so no clock change can move it) or QTime, or the number itself when
// the kind is Number, the serial is no date, or an Elapsed one passes a day. date1904 picks the workbook's
// date system (day 0 is 1904-01-01 instead of 1899-12-31, with 1900 taken as
// a leap year as the 1900 system does).
QVariant SerialToValue(double serial, NumberKind kind, bool date1904);

// A number cell's value: whole numbers as qlonglong, others as double.
QVariant PlainNumber(double value);

} // namespace prismara
