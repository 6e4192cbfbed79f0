#include "framework/older/Q60Text.h"

namespace prismara {

bool ContainsArabic(const QString& s)
{
    // The letters of the Arabic Windows code page that the older unit tested
    // for: hamza..ghain, tatweel..yeh, and the multiplication sign it shares.
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= 0x0621 && u <= 0x063A) || (u >= 0x0640 && u <= 0x064A) || u == 0x00D7)
            return true;
    }
    return false;
}

bool IsBlankQ60(const QString& s)
{
    return IsBlank(s);
}

QString ExtractTokenQ60(QString& s, const SeparatorSet& separators)
{
    qsizetype start = 0;
    while (start < s.size() && separators.contains(s[start])) ++start;
    s.remove(0, start);
    return ExtractToken(s, separators);
}

int CountTokensQ60(const QString& s, const SeparatorSet& separators)
{
    return CountTokens(s, separators);
}

QString BoolToTextQ60(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

bool IsTrueTextQ60(const QString& s)
{
    return IsTrueText(s);
}

} // namespace prismara
