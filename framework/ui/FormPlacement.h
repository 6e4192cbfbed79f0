#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>

namespace prismara {

// A window's placement as the INI file keeps it: Left, Top, Width, Height
// (the window's position and client size) and Maximized.
struct FormPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;

    QRect rect() const { return QRect(left, top, width, height); }
    friend bool operator==(const FormPlacement&, const FormPlacement&) = default;
};

// Which keys a form keeps, and whether it is centred whenever its placement
// is restored.
struct PlacementRules {
    bool autoCenter = false;
    bool savePosition = false;
    bool saveSize = false;
};

// A whole number from an INI value; def when the text is not one.
int IniInt(const QVariant& value, int def);
// A truth value from an INI value ("True"/"False" in any case, or a whole
// number, non-zero for true); def when the text is neither.
bool IniBool(const QVariant& value, bool def);

// The placement restored from section: starts from current; with saveSize
// reads Width and Height (a missing, unreadable or non-positive value gives
// the larger of the current side and minSize's side) and Maximized; with
// savePosition reads Left and Top (0 when missing or unreadable). Then, with
// autoCenter or when Left and Top are both 0, the window is centred across
// screen and placed at a third of its height. Finally the rectangle is
// clamped onto one of the available screen areas.
FormPlacement RestoredPlacement(const QString& section, const PlacementRules& rules, const QRect& current,
                                const QSize& minSize, const QRect& screen, const QList<QRect>& available);

// Writes the keys of the rules to section.
void WritePlacement(const QString& section, const PlacementRules& rules, const FormPlacement& placement);

// Left := (screen width - width) div 2, Top := (screen height - height) div 3.
QPoint CenteredOn(const QRect& screen, const QSize& size);

// Moves (and if need be shrinks) rect so that it lies wholly inside one of
// the areas: the one holding its centre, else the one it overlaps most,
// else the first. Unchanged when areas is empty.
QRect ClampToScreens(const QRect& rect, const QList<QRect>& areas);

// The primary screen's full rectangle and the available areas of all
// screens, primary first.
QRect PrimaryScreenGeometry();
QList<QRect> AvailableScreenAreas();

} // namespace prismara
