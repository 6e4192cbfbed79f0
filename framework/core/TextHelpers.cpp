/*
 * Converts between text and simple values: separated fields, integers, floating numbers, Booleans
 * and variants. The token readers consume their string from the front, so repeated calls walk
 * through a record field by field, and the typed readers are the plain one followed by a
 * conversion. Unreadable input gives 0, false or empty text instead of an exception, and no state
 * is kept between calls.
 */
#include "framework/core/TextHelpers.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace prismara {

SeparatorSet::SeparatorSet(std::initializer_list<char> chars)
{
    // Where char is signed, a code above 127 is negative; without the cast it would become a huge
    // bit index, for which bitset::set throws.
    for (char c : chars)
        m_bits.set(static_cast<unsigned char>(c));
}

SeparatorSet::SeparatorSet(QStringView chars)
{
    // Dropping codes above 255 loses nothing, because contains() answers false for them anyway.
    for (QChar c : chars)
        if (c.unicode() < 256)
            m_bits.set(c.unicode());
}

bool IsTrueText(const QString& s)
{
    static const char kTrue[] = "TRUE";
    if (s.size() != 4)
        return false;
    // Compares raw code units, so no locale or Unicode case rule can let another character pass
    // for one of the four letters.
    for (int i = 0; i < 4; ++i) {
        const char16_t c = s.at(i).unicode();
        const char16_t upper = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
        if (upper != char16_t(kTrue[i]))
            return false;
    }
    return true;
}

QString VariantToPlainText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives 0.3. Very large values get
        // an exponent, such as 1e+20.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODate);
    default:
        return v.toString();
    }
}

QString VariantToText(const QVariant& v)
{
    // A null Boolean must fall through, so that it gives empty text and not "FALSE".
    if (v.typeId() == QMetaType::Bool && !v.isNull())
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return VariantToPlainText(v);
}

int CountTokens(const QString& s, const SeparatorSet& separators)
{
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        if (separators.contains(s.at(i))) {
            ++i;
            continue;
        }
        ++count;
        while (i < n && !separators.contains(s.at(i)))
            ++i;
    }
    return count;
}

QString ExtractToken(QString& s, const SeparatorSet& separators)
{
    qsizetype start = 0;
    // With ',' the text "a,,b" gives "a" and leaves ",,b"; the next call gives "" and leaves ",b";
    // the third gives "b". An exhausted text keeps giving empty tokens.
    if (!s.isEmpty() && separators.contains(s.at(0)))
        start = 1;
    qsizetype end = start;
    while (end < s.size() && !separators.contains(s.at(end)))
        ++end;
    const QString token = s.mid(start, end - start);
    s.remove(0, end);
    return token;
}

int ExtractIntToken(QString& s, const SeparatorSet& separators)
{
    return StrToIntDef0(ExtractToken(s, separators));
}

bool ExtractBoolToken(QString& s, const SeparatorSet& separators)
{
    return IsTrueText(ExtractToken(s, separators));
}

QString IntToStrZeroPad(int width, std::int64_t value)
{
    const QString text = QString::number(value);
    if (width <= 0)
        return text;
    // A width of 16 comes out as 0 and pads nothing; 18 pads to 2.
    return text.rightJustified(width % 16, QLatin1Char('0'));
}

bool IsBlank(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > u' ')
            return false;
    return true;
}

bool TryStrToInt(const QString& s, int& value)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && s.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && s.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && s.at(i) == QLatin1Char('0') && (s.at(i + 1) == QLatin1Char('x') || s.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        magnitude = magnitude * base + digit;
        // Checked after each digit so that the 64-bit magnitude cannot wrap, however long the text
        // is.
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    if (base == 16) {
        // Hexadecimal text spells the 32 bits: $FFFFFFFF is -1.
        const auto bits = static_cast<std::uint32_t>(magnitude);
        const auto signedBits = static_cast<std::int32_t>(bits);
        value = negative ? static_cast<int>(-static_cast<std::int64_t>(signedBits)) : signedBits;
        // The negative of $80000000 does not fit an int. The output has been written by then, so
        // callers must go by the result.
        return !(negative && signedBits == INT32_MIN);
    }
    // The sign is applied before the range check, so -2147483648 passes and 2147483648 does not.
    const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

int StrToIntDef0(const QString& s)
{
    int value = 0;
    return TryStrToInt(s, value) ? value : 0;
}

double StrToFloatDef0(const QString& s)
{
    QLocale c = QLocale::c();
    // Without this option "1,234" would be read as 1234.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(s.trimmed(), &ok);
    // Qt reads "inf" and "nan" as numbers, hence the extra test.
    return ok && std::isfinite(value) ? value : 0.0;
}

QString ReplaceText(const QString& s, const QString& oldText, const QString& newText, ReplaceFlags flags)
{
    // An empty text is found at position 0, so without this exit newText would be put in front of
    // s.
    if (oldText.isEmpty())
        return s;
    const Qt::CaseSensitivity cs = flags.testFlag(ReplaceIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (flags.testFlag(ReplaceAll)) {
        QString result = s;
        return result.replace(oldText, newText, cs);
    }
    const qsizetype at = s.indexOf(oldText, 0, cs);
    if (at < 0)
        return s;
    return s.left(at) + newText + s.mid(at + oldText.size());
}

} // namespace prismara
