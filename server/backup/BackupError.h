#pragma once
// The one failure type of the backup code: a message fit to show the operator.
#include <QString>
#include <stdexcept>

namespace prismara {

class BackupError : public std::runtime_error {
public:
    explicit BackupError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace prismara
