/*
 * Wraps a text in single quotes, doubling each quote inside it.
 */
#include "client/session/SqlLiterals.h"

namespace prismara {

QString SqlTextLiteral(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

} // namespace prismara
