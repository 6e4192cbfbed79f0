/*
 * Translates between Qt keys, shortcut numbers and the text shown in hints. A key press becomes a
 * virtual-key code in the low byte with modifier bits above it, and the text is made by taking
 * such a number apart again. The table of named keys serves both directions, while digits, letters
 * and function keys are computed from their ranges.
 */
#include "framework/controls/ShortCuts.h"

#include <QKeyEvent>

namespace prismara {

namespace {

struct NamedKey {
    int vk;
    int qtKey;
    const char* name;
};

// Keys whose names differ from their letters, as hints show them.
constexpr NamedKey kNamedKeys[] = {
    {8, Qt::Key_Backspace, "BkSp"}, {9, Qt::Key_Tab, "Tab"},       {13, Qt::Key_Return, "Enter"},
    {27, Qt::Key_Escape, "Esc"},    {32, Qt::Key_Space, "Space"},  {33, Qt::Key_PageUp, "PgUp"},
    {34, Qt::Key_PageDown, "PgDn"}, {35, Qt::Key_End, "End"},      {36, Qt::Key_Home, "Home"},
    {37, Qt::Key_Left, "Left"},     {38, Qt::Key_Up, "Up"},        {39, Qt::Key_Right, "Right"},
    {40, Qt::Key_Down, "Down"},     {45, Qt::Key_Insert, "Ins"},   {46, Qt::Key_Delete, "Del"},
};

} // namespace

int VirtualKeyOfQtKey(int qtKey)
{
    // Enter on the keypad shares the code of Return, so a shortcut of 13 answers to both.
    if (qtKey == Qt::Key_Enter)
        return 13;
    // Qt reports Shift+Tab as Backtab. Mapping it to 9 lets ShortCutOfKeyEvent add the Shift bit
    // and arrive at 0x2009.
    if (qtKey == Qt::Key_Backtab)
        return 9;
    for (const NamedKey& k : kNamedKeys)
        if (k.qtKey == qtKey)
            return k.vk;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 0x30 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 0x41 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    return 0;
}

int ShortCutOfKeyEvent(const QKeyEvent* event)
{
    int vk = VirtualKeyOfQtKey(event->key());
    // Shift, Ctrl or Alt pressed alone has no code and stops here, so no number consists of
    // modifier bits only.
    if (vk == 0)
        return 0;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ShiftModifier)
        vk |= scShift;
    if (mods & Qt::ControlModifier)
        vk |= scCtrl;
    if (mods & Qt::AltModifier)
        vk |= scAlt;
    return vk;
}

QString ShortCutToText(int shortCut)
{
    // Example: 32847 is 0x804F; the low byte 0x4F is the letter O and the bit 0x8000 adds "Alt+".
    const int vk = shortCut & 0xFF;
    QString name;
    for (const NamedKey& k : kNamedKeys)
        if (k.vk == vk)
            name = QString::fromLatin1(k.name);
    if (name.isEmpty()) {
        if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
            name = QChar(vk);
        else if (vk >= 112 && vk <= 135)
            name = QStringLiteral("F%1").arg(vk - 111);
        else
            return QString();
    }
    QString text;
    if (shortCut & scShift)
        text += QStringLiteral("Shift+");
    if (shortCut & scCtrl)
        text += QStringLiteral("Ctrl+");
    if (shortCut & scAlt)
        text += QStringLiteral("Alt+");
    return text + name;
}

} // namespace prismara
