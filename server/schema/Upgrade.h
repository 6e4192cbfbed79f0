#pragma once
// The schema upgrade ladder: brings a database of an older version to the
// current one (Settings row 1), step by step, at every start-up.
#include <QString>
#include <stdexcept>

namespace prismara {

// A step failed: the message is the version reached, ":" and the step's own
// message. Settings row 1 keeps its old value, so the next start repeats the
// ladder from there.
class UpgradeError : public std::runtime_error {
public:
    UpgradeError(const QString& versionReached, const QString& stepMessage);
    QString message() const { return message_; }
    QString versionReached() const { return version_; }

private:
    QString version_;
    QString message_;
};

// Opens its own connection on the text; when it does not open, nothing is
// upgraded and nothing is shown. A current database (or one without a
// version row, which gets the current version) opens no window. Otherwise
// the steps run under the progress window (log lines when headless), the
// version is written and the completion message shown. Throws UpgradeError.
void RunUpgrade(const QString& connectionText);

} // namespace prismara
