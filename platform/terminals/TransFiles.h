#pragma once
// Transaction files: unique names made by exclusive creation (two monitors
// never share a file), appending lines, counting lines. The folders are the
// caller's; nothing here knows the program folder.

#include "platform/terminals/TransRecord.h"

#include <QDateTime>
#include <QVector>
#include <functional>

namespace prismara::terminals {

using Clock = std::function<QDateTime()>;

// The name a read goes to. The base itself when it is not empty and can be
// created as a new file; otherwise <folder>/<YYYYMMDD>_<T>.Tmp, then
// <folder>/<YYYYMMDD>_<T>_<n>.Tmp for n = 0, 1, 2 ..., where T is the HHMM
// time without leading zeros, read again for every try. The file returned
// exists (empty) when this call created it; when no file can be created there
// (missing folder), the first name is returned and writing to it fails later.
QString NewTransFileNameIn(const QString& folder, const QString& base, const Clock& now = {});

// <folder>/<YYYYMMDD>_<T><suffix>.Tmp with T as above, not made unique.
QString TransFileStem(const QString& folder, const QDateTime& when);

// Appends one line, creating the file when missing. False on any failure.
bool WriteTransLine(const QString& fileName, const TEmp_Trans_Rec& rec);

// Appends every line, then flushes and syncs the file to the disk. True only
// when all of it reached the disk; on failure the error text is set and the
// file keeps what it held before this call.
bool AppendTransLines(const QString& fileName, const QVector<TEmp_Trans_Rec>& recs, QString* error = nullptr);

// Lines of a text file (a last line without a line end counts; 0 for an
// empty file). Throws TerminalError when the file cannot be opened.
int CountFileLines(const QString& fileName);

} // namespace prismara::terminals
