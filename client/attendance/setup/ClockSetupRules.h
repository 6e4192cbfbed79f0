#pragma once
// What the terminal setup decides without a window: the keys of each
// connection type in the order the settings grid shows them, the grid built
// from a Settings text and the text made from the grid, the values of a new
// row, and which controls a terminal kind enables.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace prismara {

using SettingPair = QPair<QString, QString>;

// 0 Serial: COM, Baude; 1 Modem: COM, Baude, WAIT, Init Str, Dial Mode,
// Phone No; 2 TCP/IP: IP Address, TCP Port, User Name, Password. Other
// types have none.
QStringList KeysOfConnection(int connectionType);

// The grid of a connection type: each key with its value from the text
// (empty when absent).
QList<SettingPair> SettingsGrid(const QString& settingsText, int connectionType);
// The grid's whole text as key=value lines: keys of other types are dropped.
QString SettingsText(const QList<SettingPair>& grid);
// A Settings text fit to store: no line break inside a value.
bool SettingsValueFits(const QString& value);

struct TClockRowDefaults {
    int clockId = 0;
    QString terminalId = QStringLiteral("1");
    QString clockName;
    int connectionType = 0;
    int clockType = 4;
    int configId = 0;
    bool autopoll = false;
};
TClockRowDefaults NewClockRow(int nextId);

// Controls a kind (Clock_Type 1..9) enables.
struct TKindControls {
    bool amano = false;         // Amano buttons, table and field pickers
    bool config = false;        // configuration list
    bool connection = true;     // connection list
    bool forcesTcp = false;     // the connection switches to TCP/IP
};
TKindControls ControlsOfKind(int clockType);

// Refusal of a row before it is stored; empty when it may be stored.
QString CheckClockRow(int clockId, const QString& terminalId, int connectionType, int clockType, bool arabic);

} // namespace prismara
