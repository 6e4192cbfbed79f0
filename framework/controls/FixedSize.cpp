/*
 * Gives a control a fixed height and one of six preset widths, from 101 in steps of 104, so preset
 * 3 is 309.
 */
#include "framework/controls/FixedSize.h"

#include <QWidget>

namespace prismara {

int FixedSizeWidth(int preset)
{
    if (preset < 1 || preset > 6)
        return 0;
    return 101 + 104 * (preset - 1);
}

void ApplyFixedSize(QWidget* control, int preset)
{
    control->setFixedHeight(kFixedHeight);
    if (const int width = FixedSizeWidth(preset)) {
        control->setFixedWidth(width);
    } else {
        // Undoes an earlier preset, since setFixedWidth pins both minimum and maximum.
        control->setMinimumWidth(0);
        control->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

} // namespace prismara
