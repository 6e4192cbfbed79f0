#pragma once
#include <QIcon>

namespace prismara {

// Reads the theme from the INI section MainTheme and puts its skin on the
// application; errors leave the previous look.
void ApplySkin();

// The picture of a side-menu group by its index in the group table.
QIcon GroupIcon(int imageIndex);

} // namespace prismara
