#pragma once

class QWidget;

namespace prismara {

// Dynamic properties that steer mirroring:
// on a container of our own that places its children by position, opt in;
inline constexpr const char* kMirrorChildrenProperty = "prismaraMirrorChildren";
// on a widget that must keep its place and inner arrangement (a design
// surface), opt out.
inline constexpr const char* kNoMirrorProperty = "prismaraNoMirror";

// Mirrors horizontally, at every level below root, the widgets that sit by
// position (not by a layout) in a plain container: root itself, a plain
// QWidget, QFrame or QGroupBox, or a container with kMirrorChildrenProperty.
// Layouts and Qt's own composite widgets follow the layout direction by
// themselves and are left alone. Mirroring twice restores the positions.
void MirrorChildren(QWidget* root);

} // namespace prismara
