#pragma once
#include <QColor>
#include <QString>
#include <QStringList>

namespace prismara {

// A colour made lighter (amount > 0) or darker: each of red, green and blue
// moved by the amount and kept within 0..255.
QColor ShiftColor(const QColor& color, int amount);

// Each pattern replaced by the value of the same index, pattern by pattern,
// each step working on the result of the one before. Patterns and values of
// different lengths show an error box and abort silently.
QString Replace(const QString& text, const QStringList& patterns, const QStringList& values,
                Qt::CaseSensitivity cs = Qt::CaseSensitive);

// The lines a grid cell or title shows: split at line feed, ';' and '|'.
QStringList CellTextLines(const QString& text);

// A number in the total format of a column ("0.00" style: as many decimals
// as the format has zeros after the point); an empty format gives the
// shortest exact text ("3.5").
QString FormatTotal(double value, const QString& format);

} // namespace prismara
