#pragma once
// Simulated typing of the older component set. Keys go only to this
// program's own focus widget, never to other windows.
#include <QList>
#include <QString>
#include <Qt>

namespace prismara {

struct Q60KeyStroke {
    int key = 0;                                   // Qt::Key
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;                                  // what the key types, if anything
    bool operator==(const Q60KeyStroke&) const = default;
};

struct Q60KeyScript {
    bool ok = false;             // false for an empty string or an unclosed brace
    QList<Q60KeyStroke> strokes; // in order; each is a press and a release
    QStringList notices;         // "Invalid Key Name", "No Close"
};

// Reads the key string: "+", "^", "%" hold Shift, Ctrl, Alt for the next key
// or a "(...)" group; "~" is Enter; "{NAME}" and "{NAME n}" press a named key
// (n times); "{{}" and "{}}" type the braces; other characters are typed.
Q60KeyScript ParseSendKeys(const QString& keys);

// Posts the keys to the focus widget of this program; shows the notices in a
// box captioned "SendKeys". With wait, posted events are delivered after each
// key. False for an empty string or an unclosed brace.
bool SendKeys(const QString& keys, bool wait);

} // namespace prismara
