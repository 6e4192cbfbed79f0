/*
 * Turns a variant into an integer, or that integer's text, by way of its plain text: the double
 * 3.0 becomes "3" and gives 3.
 */
#include "framework/core/Variants.h"

#include "framework/core/TextHelpers.h"

namespace prismara {

int VariantToIntDef0(const QVariant& value) noexcept
{
    try {
        return StrToIntDef0(VariantToPlainText(value));
    } catch (...) {
        return 0;
    }
}

QString VariantToIntText(const QVariant& value) noexcept
{
    try {
        return QString::number(VariantToIntDef0(value));
    } catch (...) {
        return QStringLiteral("0");
    }
}

} // namespace prismara
