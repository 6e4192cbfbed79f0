/*
 * Checks the text encodings between client and server: form encoding, SQL text that is
 * form-encoded and then spelled as letter pairs, and names that are spelled as letter pairs
 * directly.
 */
#include "common/wire/WireText.h"
#include "framework/core/LetterPairs.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace prismara {
namespace {

TEST(WireText, FormEncodingKeepsTheSafeSetAndEscapesTheRest)
{
    struct Case { QString in; QString out; };
    // Escapes use lower-case hex and work on UTF-8 bytes, so one Arabic letter becomes two of
    // them.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("Select * from T"), QStringLiteral("Select+*+from+T")},
        {QStringLiteral("a@b!$'()-._"), QStringLiteral("a@b!$'()-._")},
        {QStringLiteral("x=1&y;%"), QStringLiteral("x%3d1%26y%3b%25")},
        {QStringLiteral("ع"), QStringLiteral("%d8%b9")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlFormEncode(c.in.toUtf8()), c.out) << c.in.toStdString();
}

TEST(WireText, WhatTheClientEncodesTheServerReadsBack)
{
    for (const QString& text : {QStringLiteral("ali"), QStringLiteral("a b+c%d;e'f"), QStringLiteral("مدير 1"),
                                QStringLiteral("select * from T where Name_a = 'علي بن أحمد' and x like '%a+b%'\r\n"),
                                QString()}) {
        const QString wire = EncodeSqlText(text);
        // Letters A to P stand for the hex digits 0 to 15; the pattern also admits the empty text.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-P]*$")).match(wire).hasMatch());
        EXPECT_EQ(DecodeWireText(wire), text) << text.toStdString();
    }
    // Other clients write blanks as "+" or "%20"; a stray "%" stays as it is.
    EXPECT_EQ(DecodeWireText(EncodeLetterPairs(QStringLiteral("a+b%20c%zz%4"))), u"a b c%zz%4");
    // Names travel as letter pairs alone: a blank stays a blank (0x20, "AC"), not "+".
    EXPECT_EQ(EncodeNameText(QStringLiteral("Settingdb_")), QStringLiteral("DFFGEHEHJGOGHGEGCGPF"));
    // The low digit comes first: N is 0x4E, so 14 gives "O" and 4 gives "E".
    EXPECT_EQ(EncodeNameText(QStringLiteral("Name a")), QStringLiteral("OEBGNGFGACBG"));
}

} // namespace
} // namespace prismara
