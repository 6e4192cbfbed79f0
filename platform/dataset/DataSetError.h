#pragma once
#include <QString>
#include <stdexcept>

namespace prismara::dataset {

// Every failure of a dataset operation, a datapacket or an apply: the text is
// meant for the operator and names what was wrong.
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace prismara::dataset
