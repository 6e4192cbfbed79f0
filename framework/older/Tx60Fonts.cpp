/*
 * Derives a bold English font from the pair's own and restores the control's font last, in case
 * setFont_e changed it.
 */
#include "framework/older/Tx60Fonts.h"

namespace prismara {

void MakeEnglishFontBold(Tx11Bilingual& pair, QWidget* control)
{
    const QFont shown = control->font();
    QFont bold = pair.Font_e();
    bold.setBold(true);
    pair.setFont_e(bold);
    control->setFont(shown);
}

} // namespace prismara
