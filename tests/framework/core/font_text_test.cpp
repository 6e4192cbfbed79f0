/*
 * Checks the one-line text form of a font: name, charset, size, colour, then flags for bold,
 * italic, underline and strike-out. Writing and reading back must give an equal FontSpec.
 */
#include "framework/core/FontText.h"

#include <gtest/gtest.h>

using namespace prismara;

TEST(FontText, WritesEightFields)
{
    FontSpec f;
    f.name = "Tahoma";
    f.charset = 178;
    f.size = 10;
    f.color = 255;
    f.bold = true;
    f.underline = true;
    EXPECT_EQ(FontToText(f), "Tahoma,178,10,255,T,F,T,F");
    EXPECT_EQ(TextToFont(FontToText(f)), f);
    // This colour is a negative number, so the reader has to accept a sign.
    f.color = FontSpec::kWindowTextColor;
    f.italic = f.strikeOut = true;
    EXPECT_EQ(FontToText(f), "Tahoma,178,10,-16777208,T,T,T,T");
    EXPECT_EQ(TextToFont(FontToText(f)), f);
}

TEST(FontText, ReadingStopsAtTheFirstBadNumber)
{
    const FontSpec defaults;
    EXPECT_EQ(TextToFont("  "), defaults);
    FontSpec nameOnly = defaults;
    nameOnly.name = "Arial";
    EXPECT_EQ(TextToFont("Arial"), nameOnly);
    EXPECT_EQ(TextToFont("Arial,x,10"), nameOnly);
    // Fields before the bad one keep their values and those after it stay at their defaults:
    // "blue" stops the reading, so charset 0 and size 12 count and the "T" does not.
    FontSpec partial = nameOnly;
    partial.charset = 0;
    partial.size = 12;
    EXPECT_EQ(TextToFont("Arial,0,12,blue,T"), partial);
    // Flags need an upper-case "T"; missing flags are off.
    const FontSpec flags = TextToFont("Arial,0,12,0,t,T");
    EXPECT_FALSE(flags.bold);
    EXPECT_TRUE(flags.italic);
    EXPECT_FALSE(flags.underline);
}

TEST(FontText, QFontCarriesFaceSizeAndStyle)
{
    const FontSpec spec = TextToFont("DejaVu Sans,0,11,0,T,T,F,T");
    const QFont font = spec.toQFont();
    EXPECT_EQ(font.pointSize(), 11);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.strikeOut());
    // A QFont has no colour, so the zeros passed in stand for the fields it cannot give back and
    // match those in the text.
    EXPECT_EQ(FontSpec::fromQFont(font, 0, 0), spec);
}
