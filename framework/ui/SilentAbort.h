#pragma once

#include <QString>
#include <stdexcept>

namespace prismara {

// The text the silent abort carries. Boxes stay quiet for it too, so a handler
// that reports a caught message verbatim does not show an empty abort.
inline constexpr const char* kOperationAbortedText = "Operation aborted";

// Ends the current user action without any message: it travels up to the
// handler that started the action, which swallows it (see GuardedSlot.h).
class EAbortSilent : public std::runtime_error {
public:
    EAbortSilent() : std::runtime_error(kOperationAbortedText) {}
};

[[noreturn]] inline void Abort() { throw EAbortSilent(); }

// True for the literal abort text in any letter case.
inline bool IsOperationAbortedText(const QString& text)
{
    return text.compare(QLatin1String(kOperationAbortedText), Qt::CaseInsensitive) == 0;
}

} // namespace prismara
