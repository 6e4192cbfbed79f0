/*
 * Covers a text encoding that writes each UTF-8 byte as two letters from A to P, and a CRC-32 over
 * file contents. The encoding tests run both directions, including malformed input, which decodes
 * to something instead of failing. The CRC tests use a fixture that writes files into a temporary
 * folder and collects reported errors.
 */
#include "framework/core/ErrorHook.h"
#include "framework/core/LetterPairs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace prismara;

TEST(LetterPairs, EncodesLowHalfFirst)
{
    // Each letter is A plus four bits, low half first: 'a' is 0x61, so 1 gives B and 6 gives G.
    const struct { QString plain; const char* encoded; } cases[] = {
        {"abc", "BGCGDG"}, {"%20", "FCCDAD"}, {QString(QChar(0)), "AA"}, {"", ""},
        {QStringLiteral("ع"), "INJL"}, // U+0639 is D8 B9 in UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeLetterPairs(c.plain), c.encoded);
        EXPECT_EQ(DecodeLetterPairs(c.encoded), c.plain);
    }
    EXPECT_EQ(EncodeLetterPairBytes(QByteArray(1, char(255))), "PP");
    EXPECT_EQ(DecodeLetterPairBytes("PP"), QByteArray(1, char(255)));
}

TEST(LetterPairs, EveryTextSurvivesTheRoundTrip)
{
    const QString texts[] = {
        QStringLiteral("كلمة المرور 123"), QStringLiteral("mixed عربي & English"), QStringLiteral("é ü ß € 😀"),
        QStringLiteral("SELECT * FROM [t] WHERE a='x'"),
    };
    for (const QString& t : texts) {
        const QString encoded = EncodeLetterPairs(t);
        EXPECT_EQ(encoded.size(), t.toUtf8().size() * 2);
        for (QChar c : encoded)
            EXPECT_TRUE(c >= 'A' && c <= 'P');
        EXPECT_EQ(DecodeLetterPairs(encoded), t);
    }
}

TEST(LetterPairs, OddOrStrayLettersDecodePairByPair)
{
    // The third letter has no partner. 64498 is what results if the missing letter counts as code
    // 0: 2 + (0 - 65) * 16 = -1038, which wraps to 65536 - 1038.
    EXPECT_EQ(DecodeLetterPairs("BGC"), QString("a") + QChar(char16_t(64498)));
    // Valid letters that spell no UTF-8 give the byte codes themselves.
    EXPECT_EQ(DecodeLetterPairs("JN"), QString(QChar(0xD9)));
}

namespace {

class CrcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetErrorReporter([this](const QString& text) { errors.append(text); });
    }
    // The reporter captures this fixture, so it has to be removed before the fixture is destroyed.
    void TearDown() override { SetErrorReporter({}); }
    QString file(const char* name, const QByteArray& content)
    {
        const QString path = m_dir.path() + '/' + name;
        // The local QFile closes on return, which flushes the content before the caller reads the
        // file.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QStringList errors;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(CrcTest, StandardCrc32OfFiles)
{
    // The result is a signed int, so the well-known check value 0xCBF43926 appears as a negative
    // number.
    EXPECT_EQ(FileCrc32(file("check", "123456789")), -873187034);
    EXPECT_EQ(FileCrc32(file("empty", "")), 0);
    // Longer than one read block, so the register carries across blocks.
    QByteArray big(100000, 'x');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    EXPECT_EQ(quint32(FileCrc32(file("big", big))), 0x0EAF0153u);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(CrcTest, MissingFileIsReportedAndGivesMinusOne)
{
    EXPECT_EQ(FileCrc32(m_dir.path() + "/missing"), -1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors.front().isEmpty());
}
