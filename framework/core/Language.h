#pragma once
#include <QString>
#include <QVariant>

namespace prismara {

// The interface is Arabic exactly when the application's layout direction is
// right-to-left; everything that picks a language member asks here.
bool IsArabicUi();

// The Arabic text when the interface is Arabic, else the English text.
QString LangText(const QString& arabic, const QString& english);
// The same, under the name the client's forms call it by.
inline QString BiDiText(const QString& arabic, const QString& english) { return LangText(arabic, english); }

// A when Flag is set, else B (usually the Arabic and English member of a pair
// with Flag = IsArabicUi()).
QVariant IfThenVariant(bool flag, const QVariant& a, const QVariant& b);

} // namespace prismara
