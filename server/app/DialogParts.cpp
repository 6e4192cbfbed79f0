#include "server/app/DialogParts.h"

#include "framework/core/Language.h"
#include "server/app/Tx60SpeedButton.h"

#include <QLabel>

namespace prismara {

QLabel* BiLabel(const QString& arabic, const QString& english, QWidget* parent)
{
    return new QLabel(LangText(arabic, english), parent);
}

QLabel* BiHeading(const QString& arabic, const QString& english, QWidget* parent)
{
    QLabel* label = BiLabel(arabic, english, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    return label;
}

Tx60SpeedButton* BiButton(const QString& arabic, const QString& english, const QString& hotKey, QWidget* parent)
{
    auto* button = new Tx60SpeedButton(parent);
    button->SetCaption_a(arabic);
    button->SetCaption_e(english);
    button->setText(LangText(arabic, english));
    if (!hotKey.isEmpty())
        button->SetHotKey(QKeySequence(hotKey));
    return button;
}

} // namespace prismara
