/*
 * Chooses between Arabic and English values by asking for the layout direction at each call, so a
 * changed direction counts from the next call.
 */
#include "framework/core/Language.h"

#include <QGuiApplication>

namespace prismara {

bool IsArabicUi()
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

QString LangText(const QString& arabic, const QString& english)
{
    return IsArabicUi() ? arabic : english;
}

QVariant IfThenVariant(bool flag, const QVariant& a, const QVariant& b)
{
    return flag ? a : b;
}

} // namespace prismara
