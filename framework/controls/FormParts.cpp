/*
 * Builds the caption strip and the Ok/Cancel row. The widgets get `owner` as their Qt parent and
 * are destroyed with it, but the row's layout has no parent, so the caller must place it in
 * another layout or on a widget. The buttons get hot keys but no modal result here, so it is up to
 * the caller what they do.
 */
#include "framework/controls/FormParts.h"

#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Label.h"

#include <QHBoxLayout>

namespace prismara {

Tx11Label* NewCaptionStrip(QWidget* owner, const QString& objectName, const QString& arabic, const QString& english)
{
    auto* caption = new Tx11Label(owner);
    caption->setObjectName(objectName);
    caption->setCaptions(arabic, english);
    caption->setAlignment(Qt::AlignHCenter);
    caption->setFixedHeight(30);
    QFont font = caption->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 2);
    caption->setFont_a(font);
    caption->setFont_e(font);
    return caption;
}

OkCancelRow NewOkCancelRow(QWidget* owner)
{
    OkCancelRow row;
    row.ok = new Tx11BitBtn(owner);
    row.ok->setObjectName(QStringLiteral("btnOk"));
    row.ok->setCaptions(QStringLiteral("موافق"), QStringLiteral("Ok"));
    // VirtualKeyOfQtKey turns Return into 13 and, below, Escape into 27, the form in which hot
    // keys are compared.
    row.ok->setHotKey(VirtualKeyOfQtKey(Qt::Key_Return));
    row.cancel = new Tx11BitBtn(owner);
    row.cancel->setObjectName(QStringLiteral("btnCancel"));
    row.cancel->setCaptions(QStringLiteral("إلغاء"), QStringLiteral("Cancel"));
    row.cancel->setHotKey(VirtualKeyOfQtKey(Qt::Key_Escape));
    row.layout = new QHBoxLayout;
    row.layout->addStretch();
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    return row;
}

} // namespace prismara
