/*
 * Does the colour and text conversions of a data grid, with no state of its own that changes
 * between calls.
 */
#include "framework/data/grid/GridTextOps.h"

#include "framework/ui/Messages.h"

#include <QRegularExpression>

#include <algorithm>

namespace prismara {

QColor ShiftColor(const QColor& color, int amount)
{
    // Clamping keeps a bright channel in range: 250 moved by 16 gives 255. The result is opaque,
    // as alpha is not carried over.
    const auto shift = [amount](int v) { return std::clamp(v + amount, 0, 255); };
    return QColor(shift(color.red()), shift(color.green()), shift(color.blue()));
}

QString Replace(const QString& text, const QStringList& patterns, const QStringList& values, Qt::CaseSensitivity cs)
{
    if (patterns.size() != values.size())
        ShowErrorAbort(QStringLiteral("Replace: number of patterns doesn't match number of data elements."));
    QString result = text;
    for (qsizetype i = 0; i < patterns.size(); ++i)
        result.replace(patterns.at(i), values.at(i), cs);
    return result;
}

QStringList CellTextLines(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\n;|]"));
    return text.split(separators);
}

QString FormatTotal(double value, const QString& format)
{
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    // Counts '0' and '#' up to the first other character, so "#,##0.0# kg" gives 2 decimals and
    // 1234.5 comes out as "1234.50".
    if (point >= 0)
        while (point + 1 + decimals < format.size()
               && (format.at(point + 1 + decimals) == QLatin1Char('0') || format.at(point + 1 + decimals) == QLatin1Char('#')))
            ++decimals;
    return QString::number(value, 'f', decimals);
}

} // namespace prismara
