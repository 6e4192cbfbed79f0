/*
 * Supplies one fixed product title, whatever language is in use.
 */
#include "client/session/ProductInfo.h"

namespace prismara {

QString ProductTitle()
{
    return QStringLiteral("طباعة البطاقات Prismara Printer");
}

} // namespace prismara
