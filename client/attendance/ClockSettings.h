#pragma once
// A configured terminal: the parsed Settings text of a `Clocks` row
// (`TClock_Setting`), the monitor's list entry (`TClockRec`) and the terminal
// kinds.

#include <QString>
#include <QStringList>

namespace prismara {

struct TClock_Setting {
    qint32 ConnectionType = 0; // 0 serial, 1 modem, 2 TCP/IP
    qint32 ComPort = 1;
    qint32 Baud = 115200;
    QString TerminalIds;
    qint32 DialMode = 1; // 1 tone, 2 pulse
    QString PhoneNo;
    QString InitString;
    qint32 WaitSeconds = 2;
    QString IPAddress;
    qint32 TCPPort = 4370;
    QString UserName = QStringLiteral("Admin");
    QString Password; // digits only, or empty
    qint16 ClockId = 0;
};

struct TClockRec {
    quint8 ReaderKind = 0;
    qint16 ClockId = 0;
    QString Settings;
    qint16 ConnectionType = 0;
    QString TerminalIds;
    QString Name;  // Clock_Name, for the operator
    QString Text1; // kept for the record's shape; nothing fills them
    QString Text2;
};

// Reader kinds (what the reader dispatches on).
enum ReaderKind : quint8 {
    rkAcroprint = 0,
    rkHandPunch = 1,
    rkIGuard = 2,
    rkIdti = 3,
    rkVp = 4,
    rkZkem = 5,
    rkSuprema = 6,
    rkAmano = 7,
    rkDuoPass = 8,
};

// `Clock_Type` 1..9 as the setup stores it to the reader kind; anything else
// gives the Acroprint kind.
quint8 ReaderKindOfClockType(int clockType);
QString ReaderKindName(quint8 kind);

// Fills a setting from the key=value lines of a Settings text. Whole-number
// keys that do not convert take their defaults; "Dial Mode" outside 1..2
// becomes 1; an empty "User Name" becomes "Admin"; a "Password" that is not
// a whole number is taken as empty. Other keys are ignored.
TClock_Setting ParseClockSettings(const QString& settingsText, const QString& terminalIds, qint16 clockId,
                                  qint32 connectionType);

// The terminal numbers of `TerminalIds`: pieces between blanks, commas,
// minus signs, slashes and semicolons, empty pieces dropped.
QStringList TerminalIdList(const QString& terminalIds);

// Checks what a kind hands to a connection, an outside program's arguments or
// its settings file: no line breaks or other control characters, terminal
// numbers, address, port, serial port and phone number well formed, and no
// separator of the program's parameter text inside a value. Empty when the
// setting may be used, else the reason.
QString CheckClockSetting(const TClock_Setting& setting, quint8 kind);

} // namespace prismara
