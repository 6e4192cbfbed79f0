#pragma once
#include <QColor>

class QPainter;

namespace prismara {

// Directions of the framework's gradient painter (the panels' _Direction).
enum TxGradDir {
    TxTopToBottom = 0,
    TxBottomToTop = 1,
    TxLeftToRight = 2,
    TxRightToLeft = 3,
    TxEdgesToCenter = 4,
    TxCenterToEdges = 5,
    TxHCenterToEdges = 6,
    TxEdgesToHCenter = 7,
    TxVCenterToEdges = 8,
    TxEdgesToVCenter = 9,
    TxTopLeft = 10,
    TxBottomLeft = 11,
    TxTopRight = 12,
    TxBottomRight = 13,
    TxEllipticIn = 14,
    TxEllipticOut = 15,
};

// Paints a 255-step gradient over (0, 0, width, height): colorFrom lies at
// the side, edge, centre or corner that the direction names first. The
// steps and bands are those the panels always drew, so saved designs look
// the same pixel for pixel.
void PaintGradient(QPainter& painter, int width, int height, const QColor& colorFrom, const QColor& colorTo,
                   TxGradDir direction);

} // namespace prismara
