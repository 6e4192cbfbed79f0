#pragma once

// Encoding of barcodes (zint) and QR codes (qrencode) into shapes that the
// painters draw at any resolution.

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <vector>

namespace prismara::report {

struct BarcodeShape {
    struct Label {
        QPointF baseline;        // alignment point of the text's baseline
        double fontSize = 0;     // in shape units
        int hAlign = 0;          // 0 centre, 1 left, 2 right
        QString text;
    };
    QSizeF size;                 // in zint's X-dimension units
    std::vector<QRectF> bars;
    std::vector<Label> labels;
    QString error;               // set when the text cannot be coded
    bool ok() const { return error.isEmpty() && !bars.empty(); }
};

// Codes text as the named barcode type (see BarcodeTypes.h).
BarcodeShape encodeBarcode(const QString& barType, const QString& text, bool showText);

struct QrMatrix {
    int size = 0;                // modules per side; 0 when nothing was coded
    QByteArray modules;          // size * size bytes, 1 = dark
    QString error;
    bool dark(int x, int y) const { return modules.at(y * size + x) != 0; }
};

// Codes text as UTF-8 bytes at error-correction level L (the designs' level 0).
QrMatrix encodeQr(const QString& text);

} // namespace prismara::report
