#pragma once
// File names, folders and rotation of the backup folder. Everything the
// backup writes is for the server's user alone: folders 0700, files 0600.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace prismara {

// "<folder>/YYYYMMDD.Zip": the day archive.
QString DayArchiveName(const QString& folder, const QDate& day);
// "<folder>/YYYYMM.bak": the month file of the multi-user engine.
QString MonthFileName(const QString& folder, int year, int month);
// The month file the restore window looks for: the year as typed (an empty
// year gives "MM.bak").
QString MonthFileNameTyped(const QString& folder, const QString& yearText, int month);
// The folder with exactly one '/' at its end.
QString WithTrailingSlash(const QString& folder);

// Creates the folder (one level, like the original's) with mode 0700 when it
// is missing. Throws BackupError when it cannot.
void EnsureBackupFolder(const QString& folder);
// Owner read and write only.
void MakeOwnerOnly(const QString& fileName);

// Names (not paths) of the folder's entries matching the mask ("*.Zip",
// "*.bak"; case ignored), files only, sorted as text, ascending.
QStringList SortedBackupNames(const QString& folder, const QString& mask);

// Deletes the oldest (first as text) files matching mask until count remain.
// A count below 1 deletes nothing: a setting of 0 must never empty the
// folder. A file that cannot be deleted throws BackupError.
void KeepNewestFiles(int count, const QString& folder, const QString& mask);

// The dates the backup takes as "today". Tests set their own.
QDate BackupToday();
void SetBackupTodayForTesting(std::function<QDate()> today);
bool BackupTodayIsSet();

} // namespace prismara
