/*
 * Turns text into drawable geometry: zint codes barcodes into rectangles and text labels, and
 * qrencode codes QR text into a square matrix of dark and light modules. For a barcode, the type
 * name picks a zint symbology, the data is adjusted to it, and the vector drawing zint makes is
 * copied out, so that nothing in the result refers to the library's memory. Failures come back as
 * text in the error field of the result; empty QR text gives an empty matrix without one.
 */
#include "platform/report/CodeSymbols.h"

#include "platform/report/BarcodeTypes.h"

#include <qrencode.h>
#include <zint.h>

#include <memory>

namespace prismara::report {

namespace {

// Lets unique_ptr release the zint symbol on each return path of encodeBarcode, early error
// returns included.
struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

bool allDigits(const QString& text)
{
    // QChar::isDigit also accepts digits of other scripts, such as Arabic-Indic ones, so the limit
    // of 127 keeps this to 0 to 9.
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    return !text.isEmpty();
}

bool isCodabarGuard(QChar c)
{
    const QChar upper = c.toUpper();
    return upper == u'A' || upper == u'B' || upper == u'C' || upper == u'D';
}

// Adjusts the data and the symbology where a type needs more than the bare
// text: Codabar needs start and stop characters, UPC-E1 its number system,
// GS1-128 application identifiers (a text without them prints as Code 128).
void prepareData(const QString& barType, QString& data, int& symbology, int& inputMode)
{
    const QString type = barType.toLower();
    if (symbology == BARCODE_CODABAR) {
        // "1234" becomes "A1234B", while "C1234D" already has its guards and stays as it is.
        if (data.size() < 2 || !isCodabarGuard(data.front()) || !isCodabarGuard(data.back()))
            data = QLatin1Char('A') + data + QLatin1Char('B');
    } else if (type == QLatin1String("bccodeupc_e1") && data.size() == 6 && allDigits(data)) {
        // 123456 becomes 1123456; a text of another length goes to zint unchanged.
        data.prepend(QLatin1Char('1'));
    } else if (symbology == BARCODE_GS1_128) {
        // Parentheses around identifiers need an input mode of their own; square brackets are
        // zint's default GS1 form.
        if (data.startsWith(QLatin1Char('(')))
            inputMode |= GS1PARENS_MODE;
        else if (!data.startsWith(QLatin1Char('[')))
            symbology = BARCODE_CODE128;
    }
}

} // namespace

BarcodeShape encodeBarcode(const QString& barType, const QString& text, bool showText)
{
    BarcodeShape shape;
    if (text.isEmpty()) {
        shape.error = QStringLiteral("no text to code");
        return shape;
    }
    int symbology = zintSymbologyFor(barType);
    int inputMode = UNICODE_MODE;
    QString data = text;
    prepareData(barType, data, symbology, inputMode);

    std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    symbol->symbology = symbology;
    symbol->input_mode = inputMode;
    symbol->show_hrt = showText ? 1 : 0;
    const QByteArray bytes = data.toUtf8();
    int result = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                 int(bytes.size()));
    // Warnings rank below ZINT_ERROR, so a symbol coded with a warning is still drawn.
    if (result < ZINT_ERROR)
        result = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (result >= ZINT_ERROR) {
        shape.error = QString::fromUtf8(symbol->errtxt);
        return shape;
    }
    const zint_vector* vector = symbol->vector;
    shape.size = QSizeF(vector->width, vector->height);
    for (auto* rect = vector->rectangles; rect; rect = rect->next)
        if (rect->colour == -1 || rect->colour == 7)
            shape.bars.emplace_back(rect->x, rect->y, rect->width, rect->height);
    for (auto* string = vector->strings; string; string = string->next) {
        BarcodeShape::Label label;
        label.baseline = QPointF(string->x, string->y);
        label.fontSize = string->fsize;
        label.hAlign = string->halign;
        label.text = QString::fromUtf8(reinterpret_cast<const char*>(string->text), string->length);
        shape.labels.push_back(std::move(label));
    }
    if (shape.bars.empty())
        shape.error = QStringLiteral("nothing to draw");
    return shape;
}

QrMatrix encodeQr(const QString& text)
{
    QrMatrix matrix;
    if (text.isEmpty())
        return matrix;
    const QByteArray bytes = text.toUtf8();
    QRcode* code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                     0, QR_ECLEVEL_L);
    if (!code) {
        matrix.error = QStringLiteral("text too long for a QR code");
        return matrix;
    }
    matrix.size = code->width;
    matrix.modules.resize(qsizetype(code->width) * code->width);
    // qrencode keeps further flags in the higher bits of each byte; bit 0 alone says dark.
    for (int i = 0; i < code->width * code->width; ++i)
        matrix.modules[i] = char(code->data[i] & 1);
    QRcode_free(code);
    return matrix;
}

} // namespace prismara::report
