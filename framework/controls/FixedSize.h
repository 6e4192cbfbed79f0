#pragma once

class QWidget;

namespace prismara {

// `_FixedSize` presets of the entry controls: 1..6 give the widths 101, 205,
// 309, 413, 517, 621 (101 + 104 x (n - 1)); other values leave the width free.
// The height is always 21. The sizes are set as the widget's fixed size, so a
// resize by hand or by a layout snaps back to them.
int FixedSizeWidth(int preset); // 0 when the preset sets no width
void ApplyFixedSize(QWidget* control, int preset);

constexpr int kFixedHeight = 21;

} // namespace prismara
