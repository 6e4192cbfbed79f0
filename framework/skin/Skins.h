#pragma once
#include <QString>
#include <QStringList>

namespace prismara {

// Skins are Qt style sheets: the built-in "Air (internal)" and every
// "<name>.qss" in SkinsFolder(). The skinned controls carry the dynamic
// property "skinSection" (e.g. "BUTTON_HUGE") for sheets to select on.

// The built-in skin and the names of the files found, built-in first.
QStringList AvailableSkins();
// The sheet of a skin, or nothing when there is no such skin. A name that
// is not a plain file name (a folder part, "..") names no skin.
QString SkinStyleSheet(const QString& name);
// Puts the sheet of `name` on the application. An unknown or unreadable
// skin is logged and leaves the active skin on (the built-in one when none
// was put on yet); false then.
bool ActivateSkin(const QString& name);
// The skin activated last (the built-in one before any).
QString ActiveSkinName();

} // namespace prismara
