#pragma once
#include <stdexcept>
#include <string>

#include <QString>

namespace prismara::terminals {

// Any failure of a terminal, its files or an outside program. The text is
// meant for the operator and the log.
class TerminalError : public std::runtime_error {
public:
    explicit TerminalError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// What a kind reports when its maker's library exists only for Windows.
inline QString NotAvailableText() { return QStringLiteral("not available on this platform"); }

} // namespace prismara::terminals
