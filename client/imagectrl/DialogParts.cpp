/*
 * Builds the caption bar and buttons of the picture dialogs, each with an Arabic and an English
 * text.
 */
#include "client/imagectrl/DialogParts.h"

#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Label.h"

namespace prismara {

Tx11Label* MakeCaptionBar(QWidget* parent, const QString& arabic, const QString& english)
{
    auto* caption = new Tx11Label(parent);
    caption->setObjectName(QStringLiteral("FormCap"));
    caption->setCaptions(arabic, english);
    caption->setFixedHeight(28);
    QFont bold = caption->font();
    bold.setBold(true);
    // The label holds a font for each language, so bold is set on both.
    caption->setFont_a(bold);
    caption->setFont_e(bold);
    return caption;
}

Tx11BitBtn* MakeButton(QWidget* parent, const char* name, const QString& arabic, const QString& english, int hotKey)
{
    auto* button = new Tx11BitBtn(parent);
    button->setObjectName(QLatin1String(name));
    button->setCaptions(arabic, english);
    // The button takes a virtual key code, hence the translation from the Qt key; 0 leaves it
    // without a hot key.
    if (hotKey)
        button->setHotKey(VirtualKeyOfQtKey(hotKey));
    return button;
}

} // namespace prismara
