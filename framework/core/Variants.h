#pragma once
#include <QString>
#include <QVariant>

namespace prismara {

// The variant's text form read as a strict integer; 0 for anything else
// (null, "12.5", a Boolean). Never fails.
int VariantToIntDef0(const QVariant& value) noexcept;
// Decimal text of VariantToIntDef0; "0" on any error.
QString VariantToIntText(const QVariant& value) noexcept;

} // namespace prismara
