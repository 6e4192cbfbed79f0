#pragma once
#include <QColor>
#include <QPalette>
#include <QRect>
#include <QString>

class QPainter;

namespace prismara {

enum TxTextStyle { TxNormal = 0, Tx3D = 1, TxShadow = 2 };

// How the label, panel caption and check box draw their text.
struct TxTextLook {
    TxTextStyle style = TxNormal;
    QColor shade = QColor(0x80, 0x80, 0x80); // 3-D edge and shadow colour
    int shadowPos = 1;                       // shadow offset, both axes
};

// Draws `text` in `rect` with Qt text `flags`: disabled text embossed (light
// copy at +1,+1, then dark at 0,0, no style); 3-D: white at -1,-1 and the
// shade at +1,+1 under the text; shadow: the shade at +shadowPos; then the
// text itself in `color`.
void DrawStyledText(QPainter& painter, const QRect& rect, int flags, const QString& text,
                    const QColor& color, const TxTextLook& look, bool enabled,
                    const QPalette& palette);

} // namespace prismara
