#pragma once
// The Temp folder's clean-up. Sessions work with files there while the timer
// runs, so a file goes only when it is at least minAgeMs old (by its last
// change) and no thread of this program has it open.
#include <QString>
#include <QSet>

namespace prismara {

// The files this process has open now (from /proc/self/fd), canonical paths.
QSet<QString> OpenFilesOfThisProcess();

// Deletes the plain files of the folder that qualify; returns how many went.
// Sub-folders (the transports' stream folder among them) stay.
int SweepTempFolder(const QString& folder, qint64 minAgeMs);

} // namespace prismara
