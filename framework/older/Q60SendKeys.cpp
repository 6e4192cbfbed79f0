/*
 * Turns a key string into strokes and posts them to the widget that has the focus. ParseSendKeys
 * has no side effects: it returns strokes, notices and an ok flag. SendKeys then shows the
 * notices, picks the target and posts a press and a release per stroke. Strokes read before an
 * unclosed brace are still sent, although the result is then false.
 */
#include "framework/older/Q60SendKeys.h"

#include "framework/older/Q60Boxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace prismara {

namespace {

struct NamedKey {
    const char* name;
    int virtualKey; // the original key code, kept for reference
    int qtKey;
};

// The 41 key names (F1..F16 are generated).
constexpr NamedKey kNamedKeys[] = {
    {"BKSP", 8, Qt::Key_Backspace},      {"BS", 8, Qt::Key_Backspace},
    {"BACKSPACE", 8, Qt::Key_Backspace}, {"BREAK", 3, Qt::Key_Cancel},
    {"CAPSLOCK", 20, Qt::Key_CapsLock},  {"CLEAR", 12, Qt::Key_Clear},
    {"DEL", 46, Qt::Key_Delete},         {"DELETE", 46, Qt::Key_Delete},
    {"DOWN", 40, Qt::Key_Down},          {"END", 35, Qt::Key_End},
    {"ENTER", 13, Qt::Key_Return},       {"ESC", 27, Qt::Key_Escape},
    {"ESCAPE", 27, Qt::Key_Escape},      {"HELP", 47, Qt::Key_Help},
    {"HOME", 36, Qt::Key_Home},          {"INS", 45, Qt::Key_Insert},
    {"LEFT", 37, Qt::Key_Left},          {"NUMLOCK", 144, Qt::Key_NumLock},
    {"PGDN", 34, Qt::Key_PageDown},      {"PGUP", 33, Qt::Key_PageUp},
    {"PRTSC", 42, Qt::Key_Print},        {"RIGHT", 39, Qt::Key_Right},
    {"SCROLLLOCK", 145, Qt::Key_ScrollLock}, {"TAB", 9, Qt::Key_Tab},
    {"UP", 38, Qt::Key_Up},
};

constexpr int kMaxNameLength = 20;

// Qt key of a named key, or 0.
int NamedQtKey(const QString& name)
{
    if (name.size() > kMaxNameLength) return 0;
    // Upper-cases a to z alone, so "{Enter}" matches and no other letter can turn into a key name.
    QString upper;
    for (QChar c : name)
        upper += (c >= 'a' && c <= 'z') ? QChar(c.unicode() - 32) : c;
    for (const NamedKey& k : kNamedKeys)
        if (upper == QLatin1String(k.name)) return k.qtKey;
    if (upper.startsWith('F')) {
        bool ok = false;
        const int n = upper.mid(1).toInt(&ok);
        // Comparing with the number written out again rejects forms such as "F01", which toInt
        // would read as 1. "F12" gives Key_F1 + 11.
        if (ok && n >= 1 && n <= 16 && upper.mid(1) == QString::number(n)) return Qt::Key_F1 + n - 1;
    }
    return 0;
}

Q60KeyStroke CharacterStroke(QChar c)
{
    Q60KeyStroke s;
    // The text keeps the original case while the key is the same for both: 'a' and 'A' both give
    // Key_A, the latter with Shift.
    s.text = c;
    const char16_t u = c.unicode();
    if (u >= 'a' && u <= 'z') {
        s.key = Qt::Key_A + (u - 'a');
    } else if (u >= 'A' && u <= 'Z') {
        s.key = Qt::Key_A + (u - 'A');
        s.modifiers = Qt::ShiftModifier;
    } else {
        // Qt's key codes for Latin-1 characters equal the upper-case character codes, so '1' gives
        // 0x31, which is Key_1.
        s.key = c.toUpper().unicode();
    }
    return s;
}

Qt::KeyboardModifier ModifierOf(QChar c)
{
    if (c == '+') return Qt::ShiftModifier;
    if (c == '^') return Qt::ControlModifier;
    if (c == '%') return Qt::AltModifier;
    return Qt::NoModifier;
}

} // namespace

// One pass with two modifier sets. In "+(ab)c" the plus sets pending, the bracket moves it to
// group, a and b both get Shift, the closing bracket clears it and c is plain. Modifiers add up,
// so "^+a" is Ctrl and Shift with A.
Q60KeyScript ParseSendKeys(const QString& keys)
{
    Q60KeyScript script;
    if (keys.isEmpty()) return script;

    Qt::KeyboardModifiers pending;  // for the next key or group
    Qt::KeyboardModifiers group;    // held through a "(...)" group
    auto press = [&](Q60KeyStroke stroke, int times) {
        stroke.modifiers |= group | pending;
        for (int i = 0; i < times; ++i) script.strokes.append(stroke);
        // Cleared even for a count of 0, so "+{TAB 0}a" types a plain a.
        pending = {};
    };

    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys[i];
        if (ModifierOf(c) != Qt::NoModifier) {
            pending |= ModifierOf(c);
        } else if (c == '(') {
            // Adds to an open group rather than replacing it. A closing bracket clears every level
            // at once, as no nesting is tracked.
            group |= pending;
            pending = {};
        } else if (c == ')') {
            group = {};
            pending = {};
        } else if (c == '~') {
            press({Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")}, 1);
        } else if (c == '{') {
            // Must come before the search for a closing brace, which in "{}}" would stop at the
            // first '}' and find an empty name. Adding 2 here and 1 in the loop skips the three
            // characters.
            if (keys.mid(i, 3) == QLatin1String("{{}") || keys.mid(i, 3) == QLatin1String("{}}")) {
                press(CharacterStroke(keys[i + 1]), 1);
                i += 2;
                continue;
            }
            const qsizetype close = keys.indexOf('}', i + 1);
            if (close < 0) {
                script.notices.append(QStringLiteral("No Close"));
                // ok is still false here, and the strokes gathered so far stay in the script.
                return script;
            }
            const QString inside = keys.mid(i + 1, close - i - 1);
            // Moving on before the checks skips a bad entry whole, so its letters are not typed.
            i = close;
            const qsizetype blank = inside.indexOf(' ');
            const QString name = blank < 0 ? inside : inside.left(blank);
            int times = 1;
            bool countOk = true;
            // "{TAB 3}" splits at the blank into the name TAB and the count 3; without a blank the
            // count stays 1.
            if (blank >= 0) times = inside.mid(blank + 1).toInt(&countOk);
            const int qtKey = NamedQtKey(name);
            if (qtKey == 0 || !countOk || times < 0) {
                script.notices.append(QStringLiteral("Invalid Key Name"));
                // Dropped so that a modifier meant for the bad key does not land on the next one.
                // Parsing goes on, and ok can still become true.
                pending = {};
                continue;
            }
            press({qtKey, Qt::NoModifier, {}}, times);
        } else {
            press(CharacterStroke(c), 1);
        }
    }
    script.ok = true;
    return script;
}

bool SendKeys(const QString& keys, bool wait)
{
    const Q60KeyScript script = ParseSendKeys(keys);
    for (const QString& notice : script.notices)
        ShowQ60Notice(QStringLiteral("SendKeys"), notice);
    // Read after the notice boxes have closed, since an open box would hold the focus itself.
    QPointer<QWidget> target = QApplication::focusWidget();
    for (const Q60KeyStroke& s : script.strokes) {
        // Null when nothing has the focus, or once an earlier key has led to the widget's
        // destruction; the remaining keys are then dropped.
        if (!target) break;
        // postEvent takes ownership of the event, so it must be on the heap and not be deleted
        // here.
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, s.key, s.modifiers, s.text));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, s.key, s.modifiers, s.text));
        if (wait) QCoreApplication::sendPostedEvents();
    }
    // Reports how the parsing went, not whether a widget received the keys.
    return script.ok;
}

} // namespace prismara
