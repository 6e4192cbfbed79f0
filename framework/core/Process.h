#pragma once
#include <QString>
#include <QStringList>

namespace prismara {

// Starts program with the given arguments (no shell is involved, so nothing
// in them is interpreted) in the caller's environment and current folder,
// waits without a time limit for it to end and returns its exit code. -1 when
// the program cannot be started (a missing program fails at once) or does not
// end normally (killed by a signal). Blocks the calling thread.
int RunProcess(const QString& program, const QStringList& arguments);

// The same with the parameters as one text, split into arguments by the
// usual quoting rules (blanks separate, double quotes group), not by a shell.
int RunProcess(const QString& program, const QString& params);

} // namespace prismara
