/*
 * Paints one text up to three times, offset copies first, so that the text proper ends up on top.
 * Disabled text returns early and takes its colours from the palette, ignoring both `color` and
 * `look`. The painter is saved and restored on both paths, so the pens set here do not leak into
 * the caller's later drawing.
 */
#include "framework/controls/TextStyles.h"

#include <QPainter>

namespace prismara {

void DrawStyledText(QPainter& painter, const QRect& rect, int flags, const QString& text,
                    const QColor& color, const TxTextLook& look, bool enabled,
                    const QPalette& palette)
{
    painter.save();
    if (!enabled) {
        painter.setPen(palette.color(QPalette::Light));
        painter.drawText(rect.translated(1, 1), flags, text);
        painter.setPen(palette.color(QPalette::Dark));
        painter.drawText(rect, flags, text);
        painter.restore();
        return;
    }
    if (look.style == Tx3D) {
        painter.setPen(Qt::white);
        painter.drawText(rect.translated(-1, -1), flags, text);
        painter.setPen(look.shade);
        painter.drawText(rect.translated(1, 1), flags, text);
    } else if (look.style == TxShadow) {
        painter.setPen(look.shade);
        painter.drawText(rect.translated(look.shadowPos, look.shadowPos), flags, text);
    }
    painter.setPen(color);
    painter.drawText(rect, flags, text);
    painter.restore();
}

} // namespace prismara
