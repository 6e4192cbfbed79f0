/*
 * Shortens cell and title texts to a pixel width by measuring them again after each character
 * taken off the end.
 */
#include "framework/grid/GridCellText.h"

namespace prismara {

namespace {

// A sign, a separator or an empty text gives false.
bool digitsOnly(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

FittedCellText FitCellText(const QString& text, const QFontMetrics& metrics, int available, bool numericField,
                           bool rightAligned)
{
    const int margin = rightAligned ? 4 : 2;
    if (text.isEmpty() || metrics.horizontalAdvance(text) + margin <= available)
        return {text, false};
    if (numericField && digitsOnly(text))
        return {QString(text.size(), QLatin1Char('#')), true};
    const QString dots = QStringLiteral("...");
    const int dotsWidth = metrics.horizontalAdvance(dots);
    QString cut = text;
    // With 10-pixel characters, 12-pixel dots, margin 2 and 50 pixels available, "ABCDEF" becomes
    // "ABC...". The one character kept may still overflow a very narrow column.
    while (cut.size() > 1 && metrics.horizontalAdvance(cut) + margin + dotsWidth > available)
        cut.chop(1);
    return {cut + dots, true};
}

QString ElideTitleText(const QString& text, const QFontMetrics& metrics, int available)
{
    if (metrics.horizontalAdvance(text) <= available)
        return text;
    const QString dots = QStringLiteral("...");
    QString cut = text;
    // Unlike a cell text, a title may shrink to the dots alone.
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut + dots) > available)
        cut.chop(1);
    return cut + dots;
}

} // namespace prismara
