/*
 * Pins the exact results of small text helpers: splitting by separator sets, conversions that
 * answer 0 on bad input, and text replacement. Extraction consumes its string, so repeated calls
 * walk through the fields, and the typed extractors read the next field from the same string. The
 * odd-looking expected values are part of the contract callers get.
 */
#include "framework/core/TextHelpers.h"

#include <gtest/gtest.h>

using namespace prismara;

TEST(Tokens, CountSkipsEmptyFieldsExtractKeepsThem)
{
    const SeparatorSet comma{','};
    // Counting and extracting disagree on purpose: "a,,b" counts 2 fields but takes three
    // extractions to empty.
    EXPECT_EQ(CountTokens("a,,b", comma), 2);
    EXPECT_EQ(CountTokens(",a,,b,", comma), 2);
    EXPECT_EQ(CountTokens("", comma), 0);

    QString s = "a,,b";
    EXPECT_EQ(ExtractToken(s, comma), "a");
    EXPECT_EQ(ExtractToken(s, comma), "");
    EXPECT_EQ(ExtractToken(s, comma), "b");
    EXPECT_EQ(s, "");
    EXPECT_EQ(ExtractToken(s, comma), "");

    // A separator at the very start gives no empty field, unlike the gap in "a,,b" above.
    s = ",x";
    EXPECT_EQ(ExtractToken(s, comma), "x");
    s = "12;true;x";
    const SeparatorSet semi{';'};
    EXPECT_EQ(ExtractIntToken(s, semi), 12);
    EXPECT_TRUE(ExtractBoolToken(s, semi));
    EXPECT_EQ(ExtractIntToken(s, semi), 0);
}

TEST(Tokens, SeparatorSetsNeverMatchCharactersAbove255)
{
    // U+062C (Arabic jeem) has the low byte 0x2C, the code of ','.
    const SeparatorSet comma{','};
    const QString arabic = QStringLiteral("جيم,دال");
    EXPECT_FALSE(comma.contains(QChar(0x062C)));
    EXPECT_EQ(CountTokens(arabic, comma), 2);
    const SeparatorSet fromText(QStringLiteral("|ج"));
    EXPECT_TRUE(fromText.contains('|'));
    EXPECT_FALSE(fromText.contains(QChar(0x062C)));
}

TEST(Conversions, IntToStrZeroPad)
{
    // The width acts through its remainder by 16: 18 pads to 2 characters and 16 does not pad at
    // all. Zeros go in front of the sign, so -5 at width 3 becomes "0-5".
    const struct { int width; std::int64_t value; const char* out; } cases[] = {
        {2, 7, "07"}, {4, 12345, "12345"}, {0, 7, "7"}, {18, 7, "07"}, {3, -5, "0-5"}, {-3, 7, "7"}, {16, 7, "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntToStrZeroPad(c.width, c.value), c.out) << c.width << " " << c.value;
}

TEST(Conversions, StrToIntDef0IsStrict)
{
    // Leading spaces are accepted, trailing ones are not. Hexadecimal input may use all 32 bits,
    // so $FFFFFFFF is -1, while decimal 2147483648 is out of range and gives 0.
    const struct { const char* in; int out; } cases[] = {
        {"12", 12}, {"-12", -12}, {"+5", 5}, {"  42", 42}, {"42 ", 0}, {"12.5", 0}, {"", 0}, {"abc", 0},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"2147483648", 0}, {"$1F", 31},
        {"0x10", 16}, {"$FFFFFFFF", -1}, {"-", 0}, {"$", 0}, {"1e3", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToIntDef0(c.in), c.out) << c.in;
    EXPECT_EQ(StrToIntDef0(QStringLiteral("١٢")), 0);
}

TEST(Conversions, StrToFloatDef0)
{
    // The decimal sign is a point whatever the locale, and infinities and NaN give 0 although they
    // are readable as doubles.
    const struct { const char* in; double out; } cases[] = {
        {"1.5", 1.5}, {" -2.25 ", -2.25}, {"1e3", 1000}, {"1,5", 0}, {"x", 0}, {"", 0}, {"inf", 0}, {"nan", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StrToFloatDef0(c.in), c.out) << c.in;
}

TEST(Conversions, TrueTextBlankAndVariantText)
{
    EXPECT_TRUE(IsTrueText("TRUE"));
    EXPECT_TRUE(IsTrueText("tRuE"));
    EXPECT_FALSE(IsTrueText("TRUE "));
    EXPECT_FALSE(IsTrueText("1"));
    EXPECT_TRUE(IsBlank(" \t\r\n"));
    EXPECT_TRUE(IsBlank(""));
    EXPECT_FALSE(IsBlank(QStringLiteral(" ع ")));
    EXPECT_EQ(VariantToText(true), "TRUE");
    EXPECT_EQ(VariantToText(false), "FALSE");
    EXPECT_EQ(VariantToText(QVariant()), "");
    EXPECT_EQ(VariantToText(12), "12");
    EXPECT_EQ(VariantToText(QStringLiteral("نص")), QStringLiteral("نص"));
}

TEST(Conversions, ReplaceText)
{
    // Without flags only the first exact match changes, which is the lower-case x; ignoring case
    // makes the earlier X the first match.
    EXPECT_EQ(ReplaceText("aXbxc", "x", "-", {}), "aXb-c");
    EXPECT_EQ(ReplaceText("aXbxc", "x", "-", ReplaceIgnoreCase), "a-bxc");
    EXPECT_EQ(ReplaceText("aXbxc", "x", "-", ReplaceAll | ReplaceIgnoreCase), "a-b-c");
    EXPECT_EQ(ReplaceText("aXbxc", "x", "-", ReplaceAll), "aXb-c");
    EXPECT_EQ(ReplaceText("abc", "", "-", ReplaceAll), "abc");
}
