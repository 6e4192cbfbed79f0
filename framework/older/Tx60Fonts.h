#pragma once
#include "framework/controls/Bilingual.h"

namespace prismara {

// The older controls start with an English font that is a bold copy of the
// control's font; the font the control shows stays as it was.
void MakeEnglishFontBold(Tx11Bilingual& pair, QWidget* control);

} // namespace prismara
