#pragma once
#include <QString>
#include <stdexcept>

namespace prismara::sql {

// A failed database operation: the engine's message and the statement that
// failed (never a connection text, so it is safe to log).
class SqlError : public std::runtime_error {
public:
    explicit SqlError(const QString& message, const QString& statement = {})
        : std::runtime_error(message.toStdString()), message_(message), statement_(statement) {}
    QString message() const { return message_; }
    QString statement() const { return statement_; }

private:
    QString message_;
    QString statement_;
};

} // namespace prismara::sql
