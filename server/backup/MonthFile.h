#pragma once
// The month file of the multi-user engine (YYYYMM.bak): a zip archive that
// holds the month's backup sets as pg_dump files ("001.dump", "002.dump", ...)
// and a manifest ("manifest.json") with each set's number, type and finish
// time, which the restore window lists. PostgreSQL 15 has no differential
// dump, so every set is a full one (type 1) and restores on its own.
#include <QDateTime>
#include <QList>
#include <QString>

namespace prismara {

enum TBackupSetType { BackupSetFull = 1, BackupSetDifferential = 5 };

struct TBackupSetInfo {
    int Position = 0;
    int BackupType = BackupSetFull;
    QDateTime BackupFinishDate;
    QString Entry; // the set's file inside the month file
};

// The database a month file belongs to, and its sets. Throws BackupError for
// a missing or damaged file.
struct TMonthFile {
    QString Database;
    QList<TBackupSetInfo> Sets;
};
TMonthFile ReadMonthFile(const QString& monthFile);

// The sets of a month file, by position. Throws BackupError for a missing or
// damaged file.
QList<TBackupSetInfo> ReadMonthSets(const QString& monthFile);

// Adds the dump as the next set, creating the month file when missing.
// Returns the new set's position. Throws BackupError; the month file keeps
// its earlier sets whatever happens.
int AppendMonthSet(const QString& monthFile, const QString& dumpFile, const QDateTime& finished,
                   const QString& database);

// Writes the set at position to destination (mode 0600). Throws BackupError.
void ExtractMonthSet(const QString& monthFile, int position, const QString& destination);

} // namespace prismara
