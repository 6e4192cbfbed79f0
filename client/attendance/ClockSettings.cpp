/*
 * Turns the stored text of a terminal's settings into a TClock_Setting and decides whether the
 * result may be used. Parsing never fails: a number that is missing or unreadable gets its
 * default, and texts are taken over mostly as they stand. CheckClockSetting is the separate second
 * step that refuses bad values with a reason, so callers need both. What it demands depends on the
 * reader kind as well as on the connection type.
 */
#include "client/attendance/ClockSettings.h"

#include "client/session/FieldHelpers.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace prismara {

// The stored type is not simply the kind plus one: types 1 to 6 give kinds 0 to 5, but type 7
// gives rkAmano (7) and type 8 gives rkSuprema (6).
quint8 ReaderKindOfClockType(int clockType)
{
    switch (clockType) {
    case 1: return rkAcroprint;
    case 2: return rkHandPunch;
    case 3: return rkIGuard;
    case 4: return rkIdti;
    case 5: return rkVp;
    case 6: return rkZkem;
    case 7: return rkAmano;
    case 8: return rkSuprema;
    case 9: return rkDuoPass;
    default: return rkAcroprint;
    }
}

QString ReaderKindName(quint8 kind)
{
    // Indexed by ReaderKind, so the order must follow the enum, with Suprema at 6 before Amano at
    // 7. A kind of 9 or more is shown by its number, such as "kind 12".
    static const char* const names[] = {"Acroprint", "HandPunch", "IGuard", "IDTI", "VP-II S",
                                        "ZKEM", "Suprema(VIGILANCE)", "Amano", "DuoPass"};
    return kind < 9 ? QString::fromLatin1(names[kind]) : QStringLiteral("kind %1").arg(kind);
}

namespace {

// The value of the first line whose name matches, letter case ignored.
QString Value(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines) {
        // Only the first '=' separates, so a value may itself contain '='. The name is not
        // trimmed: "COM =3" does not match the key "COM".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

qint32 WholeNumber(const QStringList& lines, const QString& key, qint32 def)
{
    const QString text = Value(lines, key);
    if (!IsInteger(text))
        return def;
    bool ok = false;
    // The conversion can still fail on a number too large for an int, such as 3000000000, which
    // then gives the default as well.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

bool HasControlCharacter(const QString& text)
{
    // The line and paragraph separators have Unicode categories of their own, so the control
    // category alone would let them through. A tab is a control character and counts.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

bool UsesNetwork(const TClock_Setting& s, quint8 kind)
{
    // Four kinds need an address and port whatever connection type is stored.
    return s.ConnectionType == 2 || kind == rkSuprema || kind == rkAmano || kind == rkDuoPass || kind == rkIGuard;
}

} // namespace

TClock_Setting ParseClockSettings(const QString& settingsText, const QString& terminalIds, qint16 clockId,
                                  qint32 connectionType)
{
    // Lines end in CR LF, LF or CR alone, as a name-value list reads them.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // The pattern tries CR LF before the single characters, so the pair counts as one line end.
    const QStringList lines = settingsText.split(lineEnd);
    TClock_Setting s;
    s.ConnectionType = connectionType;
    s.ComPort = WholeNumber(lines, QStringLiteral("COM"), 1);
    s.Baud = WholeNumber(lines, QStringLiteral("Baude"), 115200);
    s.DialMode = WholeNumber(lines, QStringLiteral("Dial Mode"), 1);
    if (s.DialMode < 1 || s.DialMode > 2)
        s.DialMode = 1;
    s.PhoneNo = Value(lines, QStringLiteral("Phone No"));
    s.InitString = Value(lines, QStringLiteral("Init Str"));
    s.WaitSeconds = WholeNumber(lines, QStringLiteral("WAIT"), 2);
    s.IPAddress = Value(lines, QStringLiteral("IP Address"));
    s.TCPPort = WholeNumber(lines, QStringLiteral("TCP Port"), 4370);
    s.UserName = Value(lines, QStringLiteral("User Name"));
    if (s.UserName.isEmpty())
        s.UserName = QStringLiteral("Admin");
    const QString password = Value(lines, QStringLiteral("Password"));
    // Kept as text and not as a number, so leading zeros survive.
    s.Password = IsInteger(password) ? password : QString();
    s.TerminalIds = terminalIds;
    s.ClockId = clockId;
    return s;
}

// Dropping empty pieces lets separators be combined: "1, 2;3" gives 1, 2 and 3. A minus sign only
// separates, so "1-5" means terminals 1 and 5, not a range.
QStringList TerminalIdList(const QString& terminalIds)
{
    static const QRegularExpression separators(QStringLiteral("[ ,\\-/;]"));
    return terminalIds.split(separators, Qt::SkipEmptyParts);
}

QString CheckClockSetting(const TClock_Setting& s, quint8 kind)
{
    const std::pair<const char*, const QString*> texts[] = {
        {"Terminal ID", &s.TerminalIds}, {"Phone No", &s.PhoneNo},   {"Init Str", &s.InitString},
        {"IP Address", &s.IPAddress},    {"User Name", &s.UserName}, {"Password", &s.Password},
    };
    // This runs first and for every kind and connection. The patterns below rely on it, because
    // '$' also matches just before a final line feed.
    for (const auto& [name, value] : texts)
        if (HasControlCharacter(*value))
            return QStringLiteral("The setting \"%1\" holds a line break or another control character").arg(QLatin1String(name));

    static const QRegularExpression ids(QStringLiteral("^[0-9 ,\\-/;]*$"));
    if (!ids.match(s.TerminalIds).hasMatch())
        return QStringLiteral("The terminal numbers \"%1\" may hold only digits and the separators , - / ; and blank").arg(s.TerminalIds);
    // IDTI's parameters are one text joined with semicolons.
    if (kind == rkIdti && s.TerminalIds.contains(QLatin1Char(';')))
        return QStringLiteral("The terminal numbers of an IDTI terminal may not hold \";\"");

    // This block and the serial one are not exclusive: an rkAmano terminal with connection type 0
    // must pass both.
    if (UsesNetwork(s, kind)) {
        static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.\\-]{0,252})$"));
        QHostAddress address;
        if (s.IPAddress.isEmpty())
            return QStringLiteral("The setting \"IP Address\" is empty");
        // Numeric addresses are accepted by QHostAddress; anything else must look like a host name
        // of at most 253 characters that starts with a letter or digit.
        if (!address.setAddress(s.IPAddress) && !hostName.match(s.IPAddress).hasMatch())
            return QStringLiteral("\"%1\" is not an IP address or host name").arg(s.IPAddress);
        if (s.TCPPort < 1 || s.TCPPort > 65535)
            return QStringLiteral("The TCP port %1 is not between 1 and 65535").arg(s.TCPPort);
    }
    // A modem hangs on a serial port too, so types 0 and 1 share these checks.
    if (s.ConnectionType == 0 || s.ConnectionType == 1) {
        if (s.ComPort < 1 || s.ComPort > 255)
            return QStringLiteral("The serial port %1 is not between 1 and 255").arg(s.ComPort);
        if (s.Baud < 1)
            return QStringLiteral("The speed %1 is not a speed").arg(s.Baud);
    }
    static const QRegularExpression phone(QStringLiteral("^[0-9+*#,()WwPpTt\\-]*$"));
    if (s.ConnectionType == 1 && !phone.match(s.PhoneNo).hasMatch())
        return QStringLiteral("The phone number \"%1\" may hold only digits and + * # , ( ) - W P T").arg(s.PhoneNo);
    if (s.WaitSeconds < 0)
        return QStringLiteral("The wait %1 is negative").arg(s.WaitSeconds);
    return {};
}

} // namespace prismara
