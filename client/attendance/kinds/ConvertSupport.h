#pragma once
// What every converter shares: reading the maker's file line by line with one
// record that carries values from line to line, the field reader, and the
// number and date checks whose failure ends the conversion.

#include "client/attendance/ReadContext.h"
#include "platform/terminals/TransRecord.h"

#include <QString>
#include <QVector>
#include <functional>

namespace prismara {

struct ConvertError {
    QString text;
};

// Fields from the front of a line: one leading separator is dropped, then
// the field runs up to the next separator (two in a row give an empty field).
class LineFields {
public:
    LineFields(QString line, QChar separator) : m_rest(std::move(line)), m_sep(separator) {}
    QString Next();
    bool AtEnd() const { return m_rest.isEmpty(); }

private:
    QString m_rest;
    QChar m_sep;
};

int ToInt(const QString& text);               // throws ConvertError
int RealDate(int year, int month, int day);   // YYYYMMDD; throws when no such date
QString Chars(const QString& line, int from, int count); // 1-based, like the makers' layouts

// Reads Source line by line; `line` adds the record to `out` when it should
// be written. Lines go to Dest (appended) whether or not a later line fails.
// False when the source is missing or a line fails (ctx.error says why).
using LineHandler = std::function<void(const QString& line, terminals::TEmp_Trans_Rec& rec,
                                       QVector<terminals::TEmp_Trans_Rec>& out)>;
bool ConvertLines(ReadContext& ctx, const QString& dest, const QString& source, const LineHandler& line);

} // namespace prismara
