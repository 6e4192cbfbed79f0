#pragma once
// The few services of the shared framework layers that the older set uses,
// gathered in one place so that each has exactly one route.
#include <QString>
#include <stdexcept>

namespace prismara {

// The framework's silent abort: ends the current action, shown nowhere.
struct Q60SilentAbort : std::runtime_error {
    Q60SilentAbort() : std::runtime_error("Operation aborted") {}
};
[[noreturn]] void Q60RaiseSilentAbort();
// The interface is Arabic (application direction right-to-left).
bool Q60IsArabicUi();
// The program's .LOG file.
QString Q60LogFileName();
// Reads/writes one key of the program's INI file.
QString Q60ReadIni(const QString& section, const QString& key, const QString& def);
void Q60WriteIni(const QString& section, const QString& key, const QString& value);
// The program folder, ending with '/'.
QString Q60AppFolder();

} // namespace prismara
