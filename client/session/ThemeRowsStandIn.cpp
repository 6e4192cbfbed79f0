// TEMPORARY until the theme record lands in framework/skin.
#include "client/session/SettingRows.h"

namespace prismara {

std::vector<SettingRow> ThemeSettingRows() { return {}; }
void ThemeRowsLoaded() {}

} // namespace prismara
