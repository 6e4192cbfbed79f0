#pragma once
class QWidget;

namespace prismara {
// The gallery page of the skinned look: a caption bar, a skinned data grid
// with two-level titles and check boxes, and the themed buttons.
QWidget* BuildThemesPage();
} // namespace prismara
