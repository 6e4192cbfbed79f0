#pragma once
#include <QString>
#include <QVariant>

#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace prismara {

// A set of 8-bit character codes that separate tokens. A character above code
// 255 (Arabic letters among them) never belongs to a set.
class SeparatorSet {
public:
    SeparatorSet() = default;
    SeparatorSet(std::initializer_list<char> chars);
    explicit SeparatorSet(QStringView chars);
    bool contains(QChar c) const { return c.unicode() < 256 && m_bits.test(c.unicode()); }

private:
    std::bitset<256> m_bits;
};

// "TRUE" in any letter case (ASCII letters only).
bool IsTrueText(const QString& s);

// Text form of a variant: null/empty give "", Booleans "True"/"False",
// numbers their decimal text with '.', texts themselves.
QString VariantToPlainText(const QVariant& v);
// As VariantToPlainText, but Booleans give "TRUE" or "FALSE".
QString VariantToText(const QVariant& v);

// Number of maximal runs of non-separators (',a,,b,' holds 2).
int CountTokens(const QString& s, const SeparatorSet& separators);
// Takes the next field off the front of s, empty fields included: a single
// separator at the front is dropped, then characters up to the next
// separator move to the result; s is left starting at that separator.
QString ExtractToken(QString& s, const SeparatorSet& separators);
int ExtractIntToken(QString& s, const SeparatorSet& separators);
bool ExtractBoolToken(QString& s, const SeparatorSet& separators);

// Decimal text of value, padded with '0' on the left to (width mod 16)
// characters when width > 0; longer text is not cut ('0-5' for 3, -5).
QString IntToStrZeroPad(int width, std::int64_t value);

// Empty after trimming blanks and control characters at both ends.
bool IsBlank(const QString& s);

// Strict 32-bit integer reading (leading blanks, a sign, decimal digits or a
// '$'/'0x' hexadecimal form, nothing after); 0 for anything else.
int StrToIntDef0(const QString& s);
// Like StrToIntDef0 but tells whether the text was a number.
bool TryStrToInt(const QString& s, int& value);
// A floating number with '.' as decimal separator; 0 for anything else.
double StrToFloatDef0(const QString& s);

enum ReplaceFlag { ReplaceAll = 1, ReplaceIgnoreCase = 2 };
Q_DECLARE_FLAGS(ReplaceFlags, ReplaceFlag)
// Replaces the first occurrence of oldText (every one with ReplaceAll).
QString ReplaceText(const QString& s, const QString& oldText, const QString& newText, ReplaceFlags flags);

} // namespace prismara

Q_DECLARE_OPERATORS_FOR_FLAGS(prismara::ReplaceFlags)
