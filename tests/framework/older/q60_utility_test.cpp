/*
 * Checks a set of helper functions: Base64 coding, Arabic detection, token and blank handling,
 * message boxes, scripted key strokes and the log file. Most are tested as plain calls against
 * tables of input and result. Box tests put a recorder in place of the presenter, so nothing
 * appears on screen and the order of the boxes can be read back. Key scripts are tested twice,
 * first as parsed strokes and then typed into a focused line edit.
 */
#include "framework/core/AppPaths.h"
#include "framework/older/Q60.h"
#include "tests/support/AppFolderFixture.h"
#include "framework/ui/SilentAbort.h"
#include "tests/framework/older/Q60BoxRecorder.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace prismara {
namespace {

TEST(Q60Base64, EncodesAndDecodesRoundTrip)
{
    // The lengths cover each kind of padding: 1 byte left over gives "==", 2 give "=", and 3 fill
    // a group. The last text has 16 bytes, five groups and one left over, so it ends in "==".
    const struct { const char* plain; const char* coded; } cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
        {"any carnal pleas", "YW55IGNhcm5hbCBwbGVhcw=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(QString::fromLatin1(c.plain)), QLatin1String(c.coded)) << c.plain;
        EXPECT_EQ(Base64Decode(QLatin1String(c.coded)), QString::fromLatin1(c.plain)) << c.coded;
    }
    const QString arabic = QStringLiteral("خطأ في البيانات");
    EXPECT_EQ(Base64Decode(Base64Encode(arabic)), arabic);
    // All 256 byte values, zero included, show that the byte versions do not stop at a terminator
    // or pass through text. Qt's own encoder serves as the reference.
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(char(i));
    EXPECT_EQ(Base64DecodeBytes(Base64EncodeBytes(all)), all);
    EXPECT_EQ(Base64EncodeBytes(all), all.toBase64());
}

TEST(Q60Base64, RejectsMalformedStrings)
{
    // Covers lengths that are not a multiple of 4, too much padding, padding at the start or in
    // the middle, and characters outside the alphabet, including a blank and a final line break.
    // ADD_FAILURE does not end the test, so the remaining strings are still tried.
    for (const char* bad : {"YWJ", "Y", "YW=j", "YW J", "Y===", "=WJj", "YWI=YWJj", "YW*j", "YWJj\n"}) {
        try {
            Base64Decode(QLatin1String(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const Base64Error& e) {
            EXPECT_STREQ(e.what(), "Base64: Incorrect string format");
        }
    }
    EXPECT_THROW(Base64Decode(QStringLiteral("YWب=")), Base64Error);
}

TEST(Q60Text, ContainsArabic)
{
    // One Arabic letter in mixed text is enough, and the lengthening stroke counts too. An Arabic
    // digit or an accented Latin letter does not.
    const struct { QString text; bool arabic; } cases[] = {
        {QStringLiteral("Error: خطأ"), true}, {QStringLiteral("Error"), false},
        {QStringLiteral("Café naïve Ærø"), false}, {QStringLiteral("ـ"), true},
        {QStringLiteral("ي"), true}, {QStringLiteral("٣"), false}, {QString(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(ContainsArabic(c.text), c.arabic) << c.text.toStdString();
}

TEST(Q60Text, TokensBlanksAndBooleans)
{
    // Each call cuts its token off the front of s and skips separators before it, so the double
    // ones give no empty tokens. An empty result means that nothing is left.
    QString s = QStringLiteral(";;a;;b");
    EXPECT_EQ(ExtractTokenQ60(s, {';'}), "a");
    EXPECT_EQ(ExtractTokenQ60(s, {';'}), "b");
    EXPECT_EQ(ExtractTokenQ60(s, {';'}), "");
    EXPECT_EQ(CountTokensQ60(QStringLiteral(",a,,b,"), {','}), 2);
    EXPECT_EQ(CountTokensQ60(QStringLiteral("بأب"), SeparatorSet(QStringLiteral("أ"))), 1); // no separator above 255
    EXPECT_TRUE(IsBlankQ60(QStringLiteral(" \t\r\n")));
    EXPECT_FALSE(IsBlankQ60(QStringLiteral(" x ")));
    EXPECT_EQ(BoolToTextQ60(true), "True");
    EXPECT_TRUE(IsTrueTextQ60("tRUE"));
    // Letter case is ignored but blanks are not trimmed.
    EXPECT_FALSE(IsTrueTextQ60("True "));
}

TEST(Q60Boxes, CaptionsLayoutAndAppendedQuestion)
{
    // The recorder answers yes, so ConfirmMsg returns true even though its default is no. That
    // separates the answer from the default.
    test::Q60BoxRecorder boxes(true);
    ShowErrorMsg(QStringLiteral("Disk full"));
    ShowErrorMsg(QStringLiteral("القرص ممتلئ"));
    EXPECT_TRUE(ConfirmMsg(QStringLiteral("Delete?"), false));
    EXPECT_TRUE(ConfirmMsgPlain(QStringLiteral("حذف؟"), true));
    ASSERT_EQ(boxes.boxes.size(), 4);
    EXPECT_EQ(boxes.boxes[0].caption, " Error ");
    EXPECT_FALSE(boxes.boxes[0].arabic);
    EXPECT_EQ(boxes.boxes[1].caption, QStringLiteral(" خطأ "));
    EXPECT_TRUE(boxes.boxes[1].arabic);
    EXPECT_EQ(boxes.boxes[2].caption, " Alert ");
    EXPECT_EQ(boxes.boxes[2].text, "Delete?\nAre you sure ?");
    EXPECT_FALSE(boxes.boxes[2].defaultYes);
    EXPECT_EQ(boxes.boxes[3].caption, QStringLiteral(" تنبيه "));
    EXPECT_EQ(boxes.boxes[3].text, QStringLiteral("حذف؟"));
    EXPECT_TRUE(boxes.boxes[3].defaultYes);
}

TEST(Q60Boxes, PickShowsTheSideOfTheDirectionAndAborts)
{
    test::Q60BoxRecorder boxes;
    ShowErrorMsgPick(QStringLiteral("عربي"), "English", Qt::RightToLeft);
    // The box is shown before the exception is thrown, which is why the list below holds both
    // texts.
    EXPECT_THROW(ShowErrorMsgPickAbort(QStringLiteral("عربي"), "English", Qt::LeftToRight), EAbortSilent);
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("عربي"), "English"}));
}

// No recorder is installed here, so the answers come from the normal presenter.
TEST(Q60Boxes, HeadlessQuestionTakesItsDefault)
{
    // The test platform is offscreen: no box, the default answer.
    EXPECT_FALSE(ConfirmMsg("Go on", false));
    EXPECT_TRUE(ConfirmMsgPlain("Go on", true));
}

TEST(Q60SendKeys, ParsesModifiersGroupsCountsAndBraces)
{
    using S = Q60KeyStroke;
    const auto alt = Qt::AltModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    // A modifier holds for the next key or for a whole group in parentheses: in "+(ab)c" the c is
    // plain, and in "^ax" the x is. A number in braces repeats the key, braces around a brace give
    // the character itself, and a capital letter brings its own Shift.
    const struct { const char* keys; QList<S> strokes; } cases[] = {
        {"%{DOWN}", {S{Qt::Key_Down, alt, {}}}},
        {"{DOWN 3}", {S{Qt::Key_Down, {}, {}}, S{Qt::Key_Down, {}, {}}, S{Qt::Key_Down, {}, {}}}},
        {"+(ab)c", {S{Qt::Key_A, shift, "a"}, S{Qt::Key_B, shift, "b"}, S{Qt::Key_C, {}, "c"}}},
        {"^ax", {S{Qt::Key_A, ctrl, "a"}, S{Qt::Key_X, {}, "x"}}},
        {"~{{}{}}", {S{Qt::Key_Return, {}, "\r"}, S{Qt::Key_BraceLeft, {}, "{"}, S{Qt::Key_BraceRight, {}, "}"}}},
        {"{f12}{pgdn}", {S{Qt::Key_F12, {}, {}}, S{Qt::Key_PageDown, {}, {}}}},
        {"A1", {S{Qt::Key_A, shift, "A"}, S{Qt::Key_1, {}, "1"}}},
    };
    for (const auto& c : cases) {
        const Q60KeyScript script = ParseSendKeys(QLatin1String(c.keys));
        EXPECT_TRUE(script.ok) << c.keys;
        EXPECT_TRUE(script.notices.isEmpty()) << c.keys;
        EXPECT_EQ(script.strokes, c.strokes) << c.keys;
    }
}

TEST(Q60SendKeys, ReportsBadNamesAndUnclosedBraces)
{
    // An unknown name adds a notice and is skipped, so the script stays usable and keeps the one
    // stroke for a. An unclosed brace or an empty script makes ok false.
    const Q60KeyScript bad = ParseSendKeys(QStringLiteral("{NOSUCH}a{F17}"));
    EXPECT_TRUE(bad.ok);
    EXPECT_EQ(bad.notices, QStringList({"Invalid Key Name", "Invalid Key Name"}));
    EXPECT_EQ(bad.strokes.size(), 1);

    const Q60KeyScript open = ParseSendKeys(QStringLiteral("a{DOWN"));
    EXPECT_FALSE(open.ok);
    EXPECT_EQ(open.notices, QStringList({"No Close"}));
    EXPECT_FALSE(ParseSendKeys(QString()).ok);

    test::Q60BoxRecorder boxes;
    EXPECT_FALSE(SendKeys(QStringLiteral("{DOWN"), false));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].caption, "SendKeys");
    EXPECT_EQ(boxes.boxes[0].text, "No Close");
}

TEST(Q60SendKeys, TypesIntoTheFocusWidgetOfThisProgram)
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    // Qt reports a focus widget for the active window, and the strokes go to that widget, so the
    // window is made active first.
    QApplication::setActiveWindow(&edit);
    ASSERT_EQ(QApplication::focusWidget(), &edit);
    // BS removes the i again, so "Hi" becomes "H" and then "Ho!".
    EXPECT_TRUE(SendKeys(QStringLiteral("Hi{BS}o!"), true));
    EXPECT_EQ(edit.text(), "Ho!");
}

// Adds nothing to its base. TEST_F uses the class name as the suite name.
class Q60Log : public AppFolderTest {};

TEST_F(Q60Log, AppendsLines)
{
    AppendLogLine(QStringLiteral("first"));
    AppendLogLine(QStringLiteral("ثاني"));
    QFile file(LogFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The exact comparison shows that the second call adds to the file instead of replacing it,
    // that each line ends in a line feed and that the text is stored as UTF-8.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("first\nثاني\n"));
}

} // namespace
} // namespace prismara
