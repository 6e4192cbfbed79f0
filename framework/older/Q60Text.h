#pragma once
// Small text helpers of the older component set.
#include <QString>

namespace prismara {

// True when s holds an Arabic letter (hamza to yeh, the tatweel) or the sign '×'.
bool ContainsArabic(const QString& s);

// s is empty after trimming blanks and control characters at both ends.
bool IsBlankQ60(const QString& s);

// Separators are a set of characters; characters above code 255 never count.
// Drops every leading separator, then takes the field up to the next one.
QString ExtractTokenQ60(QString& s, const QString& separators);
// Number of maximal runs of non-separator characters.
int CountTokensQ60(const QString& s, const QString& separators);

QString BoolToTextQ60(bool b);
// s equals "True" ignoring letter case.
bool IsTrueTextQ60(const QString& s);

} // namespace prismara
