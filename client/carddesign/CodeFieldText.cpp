/*
 * Joins the values of bar-separated column names, fetched through the caller's valueOf, into one
 * code text.
 */
#include "client/carddesign/CodeFieldText.h"

#include <QStringList>

namespace prismara {

CodeFieldText JoinCodeFieldValues(const QString& columns, const QString& separator, const CodeColumnValue& valueOf)
{
    CodeFieldText result;
    QStringList values;
    for (const QString& piece : columns.split(u'|')) {
        const QString& column = piece;
        if (column.isEmpty())
            continue;
        const std::optional<QString> value = valueOf(column);
        if (!value) {
            result.MissingColumn = column;
            return result;
        }
        // An empty value still joins: "A", "" and "C" with separator "-" give "A--C".
        values << *value;
    }
    result.Text = values.join(separator);
    return result;
}

} // namespace prismara
