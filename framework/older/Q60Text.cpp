#include "framework/older/Q60Text.h"

namespace prismara {

namespace {
bool IsSeparator(QChar c, const QString& separators)
{
    return c.unicode() <= 0xFF && separators.contains(c);
}
} // namespace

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
    for (QChar c : s)
        if (c.unicode() > 0x20) return false;
    return true;
}

QString ExtractTokenQ60(QString& s, const QString& separators)
{
    qsizetype start = 0;
    while (start < s.size() && IsSeparator(s[start], separators)) ++start;
    qsizetype end = start;
    while (end < s.size() && !IsSeparator(s[end], separators)) ++end;
    const QString token = s.mid(start, end - start);
    s.remove(0, end);
    return token;
}

int CountTokensQ60(const QString& s, const QString& separators)
{
    int count = 0;
    bool inToken = false;
    for (QChar c : s) {
        const bool sep = IsSeparator(c, separators);
        if (!sep && !inToken) ++count;
        inToken = !sep;
    }
    return count;
}

QString BoolToTextQ60(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

bool IsTrueTextQ60(const QString& s)
{
    return s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

} // namespace prismara
