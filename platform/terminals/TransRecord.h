#pragma once
// One transaction as readers and converters build it, and the line every
// transaction file holds: TransDate,Badge,Minutes,State,ClockId,Text + CR LF.

#include <QByteArray>
#include <QString>

namespace prismara::terminals {

struct TEmp_Trans_Rec {
    static constexpr int MaxBadge = 20;
    QString Badge;        // at most MaxBadge characters; SetBadge cuts longer texts
    qint32 TransDate = 0; // YYYYMMDD, 0 when the source had none
    qint32 Minutes = 0;   // hour * 60 + minute
    quint8 State = 0;     // 0 check-in, 1 check-out, 2 other
    QString Text;         // terminal photo name (Amano), else empty
    qint16 ClockId = 0;

    void SetBadge(const QString& badge) { Badge = badge.left(MaxBadge); }
};

// The line of a transaction, UTF-8, ending in CR LF. Empty Text leaves the
// line ending in a comma.
QByteArray TransLine(const TEmp_Trans_Rec& rec);

// Reads one line back (line end optional): fields split at commas; State
// "0"/"1" or 2 for anything else; Text is everything after the fifth comma.
// False when the line has fewer than five commas or a number does not convert.
bool ParseTransLine(const QString& line, TEmp_Trans_Rec& rec);

// False for a blank text; true when every character is an ASCII digit.
bool IsDigitsOnly(const QString& text);

} // namespace prismara::terminals
