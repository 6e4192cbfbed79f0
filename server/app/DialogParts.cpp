/*
 * Builds labels, headings and buttons in the interface language, and the closing button row of a
 * dialog. The parent passed in owns each widget, so callers need not delete them.
 */
#include "server/app/DialogParts.h"

#include "framework/core/Language.h"
#include "server/app/Tx60SpeedButton.h"

#include <QBoxLayout>
#include <QDialog>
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
    // Scales the label's own font, so a 10 point font becomes 13 points and headings follow the
    // application font.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    return label;
}

Tx60SpeedButton* BiButton(const QString& arabic, const QString& english, const QString& hotKey, QWidget* parent)
{
    auto* button = new Tx60SpeedButton(parent);
    button->SetCaption_a(arabic);
    button->SetCaption_e(english);
    // The setters hand over both captions; the text for the current language is set here as well.
    button->setText(LangText(arabic, english));
    if (!hotKey.isEmpty())
        button->SetHotKey(QKeySequence(hotKey));
    return button;
}

OkCancelButtons AddOkCancelRow(QBoxLayout* layout, QDialog* dialog)
{
    auto* row = new QHBoxLayout;
    OkCancelButtons buttons{BiButton(QStringLiteral("موافق"), QStringLiteral("Ok"), QStringLiteral("Return"), dialog),
                            BiButton(QStringLiteral("إهمال"), QStringLiteral("Cancel"), QStringLiteral("Esc"), dialog)};
    // The stretch comes first and takes the spare width, which pushes both buttons to the end of
    // the row.
    row->addStretch();
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    layout->addLayout(row);
    QObject::connect(buttons.cancel, &QToolButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

} // namespace prismara
