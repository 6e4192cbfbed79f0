#pragma once
// Small text helpers of the older component set.
#include "framework/core/TextHelpers.h"

#include <QString>

namespace prismara {

// True when s holds an Arabic letter (hamza to yeh, the tatweel) or the sign '×'.
bool ContainsArabic(const QString& s);

// s is empty after trimming blanks and control characters at both ends.
bool IsBlankQ60(const QString& s);

// As ExtractToken, except that every leading separator is dropped first.
QString ExtractTokenQ60(QString& s, const SeparatorSet& separators);
// As CountTokens.
int CountTokensQ60(const QString& s, const SeparatorSet& separators);

QString BoolToTextQ60(bool b);
// s equals "True" ignoring letter case.
bool IsTrueTextQ60(const QString& s);

} // namespace prismara
