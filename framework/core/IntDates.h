#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace prismara {

// Dates as integers YYYYMMDD and times of day as HHMM, in both calendars:
// a date whose year lies in 1300..1499 is Hijri, every other Gregorian. 0 is
// "no date". The building and splitting functions check nothing.

int EncodeYMD(int year, int month, int day);
void DecodeYMD(int ymd, int& year, int& month, int& day);
int YearOfYMD(int ymd);
int MonthOfYMD(int ymd);
int DayOfYMD(int ymd);
void SetYMDDay(int& ymd, int day);

// The Gregorian calendar date; 0 for an invalid value or one on or before
// 30 December 1899 (the zero of the original date values).
int DateToYMD(const QDate& date);
int DateToYMD(const QDateTime& dateTime);
// The Gregorian date; an invalid QDate when ymd names no date.
QDate YMDToDate(int ymd);

// "DD-MM-YYYY" with ASCII digits.
QString YMDToText(int ymd);
// Day, month and year separated by any of - . / : and backslash; a field that
// is not a number counts as 0. Never fails.
int TextToYMD(const QString& text);

bool IsHijriYMD(int ymd);
// The tabular Islamic calendar (30-year cycle of 10631 days), in place.
void GregorianToHijri(int& day, int& month, int& year);
void HijriToGregorian(int& day, int& month, int& year);
// The same day in the other calendar.
int SwapCalendarYMD(int ymd);
// Days of ymd's month in ymd's calendar.
int DaysInYMDMonth(int ymd);
// The day cut to the length of ymd's month (a day beyond it, such as the
// 31st of a 30-day month, becomes the month's last day).
int ClampYMDDay(int ymd);
// Moves by n months of ymd's own calendar (Hijri months for a Hijri date),
// the day cut to the end of a shorter month. 0 when ymd's month is not a
// month or the result leaves the date range of its calendar.
int IncYMDMonths(int ymd, int n);
int IncYMDYears(int ymd, int n);

int EncodeHHMM(int hours, int minutes);
void DecodeHHMM(int hhmm, int& hours, int& minutes);
int HHMMToMinutes(int hhmm);
int MinutesToHHMM(int minutes);
// 0 for an invalid value.
int TimeToHHMM(const QTime& time);
int TimeToHHMM(const QDateTime& dateTime);

} // namespace prismara
