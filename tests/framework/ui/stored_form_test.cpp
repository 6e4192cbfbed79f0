/*
 * Pins down the tagged byte format in which translation tables, string lists and menu captions are
 * stored. StoredValueWriter puts a tag before a number or text, and the Encode functions wrap such
 * values between a list start 0x01 and a list end 0x00; StoredValueReader and the Decode functions
 * undo this. The tests compare exact bytes, send values through both directions, and feed in
 * damaged data, which must raise EStoredFormError and leave the target object as it was.
 */
#include "UiTestSupport.h"

#include "framework/ui/BiMenuItems.h"
#include "framework/ui/StoredForm.h"

#include <QAction>
#include <QWidget>

#include <functional>

namespace prismara {
namespace {

// Takes int values because 0xC8 and the like would be a narrowing error in a braced list of char
// where char is signed.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

QByteArray Written(const std::function<void(StoredValueWriter&)>& write)
{
    StoredValueWriter writer;
    write(writer);
    return writer.data();
}

TEST(StoredForm, KnownEncodings)
{
    const QString arabicWord = QStringLiteral("تاريخ");
    const QString arabicPhrase = QStringLiteral("رقم البطاقة");
    // Numbers take the narrowest form that fits, low byte first: 127 fits a signed byte, 200 needs
    // two (C8 00), and 70000 is 0x11170, so four (70 11 01 00). For the Arabic texts the shorter
    // of UTF-16 and UTF-8 is expected, with UTF-16 on a tie: the word is 10 bytes either way and
    // gets tag 0x12 with 5 characters, the phrase is 22 bytes against 21 and gets tag 0x14 with
    // its byte count. A length of 300 does not fit one byte, hence tag 0x0C.
    const struct {
        const char* what;
        QByteArray written;
        QByteArray expected;
    } cases[] = {
        {"number 200", Written([](auto& w) { w.writeInteger(200); }), Bytes({0x03, 0xC8, 0x00})},
        {"number 127", Written([](auto& w) { w.writeInteger(127); }), Bytes({0x02, 0x7F})},
        {"number -1", Written([](auto& w) { w.writeInteger(-1); }), Bytes({0x02, 0xFF})},
        {"number 70000", Written([](auto& w) { w.writeInteger(70000); }), Bytes({0x04, 0x70, 0x11, 0x01, 0x00})},
        {"ASCII text", Written([](auto& w) { w.writeText(QStringLiteral("Date")); }), Bytes({0x06, 0x04, 'D', 'a', 't', 'e'})},
        {"empty text", Written([](auto& w) { w.writeText(QString()); }), Bytes({0x12, 0, 0, 0, 0})},
        {"Arabic word", Written([&](auto& w) { w.writeText(arabicWord); }),
         Bytes({0x12, 5, 0, 0, 0}) + QByteArray(reinterpret_cast<const char*>(arabicWord.utf16()), 10)},
        {"Arabic phrase", Written([&](auto& w) { w.writeText(arabicPhrase); }),
         Bytes({0x14, 21, 0, 0, 0}) + arabicPhrase.toUtf8()},
        {"300 ASCII bytes", Written([](auto& w) { w.writeText(QString(300, QLatin1Char('x'))); }),
         Bytes({0x0C, 0x2C, 0x01, 0, 0}) + QByteArray(300, 'x')},
        {"empty table", EncodeBiStringsItems(TxBiStrings()), Bytes({0x01, 0x02, 0x00, 0x00})},
        {"one item", [] {
             TxBiStrings table;
             table.Add(1, QString(), QStringLiteral("Error"));
             return EncodeBiStringsItems(table);
         }(),
         Bytes({0x01, 0x02, 0x01, 0x02, 0x01, 0x12, 0, 0, 0, 0, 0x06, 0x05, 'E', 'r', 'r', 'o', 'r', 0x00})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.written.toHex(' '), c.expected.toHex(' ')) << c.what;
}

TEST(StoredForm, ReadingSortsAndKeepsTheFirstOfARepeatedNumber)
{
    StoredValueWriter w;
    w.writeListStart();
    // The count covers the repeated 4 as well, so four entries are read though three remain.
    w.writeInteger(4);
    for (auto [id, english] : {std::pair{3, "three"}, {1, "one"}, {4, "first four"}, {4, "second four"}}) {
        w.writeInteger(id);
        w.writeText(QString());
        w.writeText(QString::fromLatin1(english));
    }
    w.writeListEnd();
    const TxBiStrings table = DecodeBiStringsItems(w.data());
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Items()[0].ID, 1);
    EXPECT_EQ(table.Items()[1].ID, 3);
    EXPECT_EQ(table.Items()[2].Text_e, QStringLiteral("first four"));
}

TEST(StoredForm, RoundTripsEveryTextForm)
{
    TxBiStrings table;
    table.Add(-5, QStringLiteral("رقم البطاقة"), QStringLiteral("Card number"));
    // 400 characters exceed a one-byte length, and the IDs -5, 250 and 100000 take the three
    // number widths.
    table.Add(250, QStringLiteral("تاريخ"), QString(400, QLatin1Char('e')));
    table.Add(100000, QString(), QStringLiteral("Ünïcode ✓"));
    EXPECT_EQ(DecodeBiStringsItems(EncodeBiStringsItems(table)), table);

    const QStringList lines{QStringLiteral("SELECT *"), QString(), QStringLiteral("FROM [Table_List]")};
    EXPECT_EQ(DecodeStringList(EncodeStringList(lines)), lines);
}

TEST(StoredForm, AcceptsEveryTextTagOnReading)
{
    // Tag 0x12 counts characters, so 2 covers four bytes; 0x14 counts bytes, so 2 covers just the
    // first Arabic letter.
    const struct {
        QByteArray value;
        QString text;
    } cases[] = {
        {Bytes({0x06, 2, 'O', 'k'}), QStringLiteral("Ok")},
        {Bytes({0x0C, 2, 0, 0, 0, 'O', 'k'}), QStringLiteral("Ok")},
        {Bytes({0x12, 2, 0, 0, 0, 'O', 0, 'k', 0}), QStringLiteral("Ok")},
        {Bytes({0x14, 2, 0, 0, 0}) + QStringLiteral("لا").toUtf8().left(2), QStringLiteral("ل")},
    };
    for (const auto& c : cases) {
        StoredValueReader reader(c.value);
        EXPECT_EQ(reader.readText(), c.text) << c.value.toHex(' ').constData();
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST(StoredForm, CorruptValuesAreRejectedWithoutHugeAllocations)
{
    // Ends in 06 03 'Y' 'e' 's' 00, so cutting three bytes below leaves a text that declares three
    // characters and holds one.
    const QByteArray good = [] {
        TxBiStrings table;
        table.Add(1, QStringLiteral("نعم"), QStringLiteral("Yes"));
        return EncodeBiStringsItems(table);
    }();
    // Some counts and lengths here claim up to 0xFFFFFFFF with at most two bytes following, so
    // reading must fail on the bytes left instead of reserving the claimed space.
    const struct {
        const char* what;
        QByteArray value;
    } cases[] = {
        {"empty", QByteArray()},
        {"no list start", Bytes({0x02, 0x00, 0x00})},
        {"no list end", Bytes({0x01, 0x02, 0x00, 0x05})},
        {"missing list end", Bytes({0x01, 0x02, 0x00})},
        {"truncated", good.left(good.size() - 3)},
        {"count larger than entries", Bytes({0x01, 0x04, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"negative count", Bytes({0x01, 0x02, 0xFF, 0x00})},
        {"huge UTF-8 length", Bytes({0x01, 0x02, 0x01, 0x02, 0x01, 0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0x41})},
        {"huge UTF-16 length", Bytes({0x01, 0x02, 0x01, 0x02, 0x01, 0x12, 0xFF, 0xFF, 0xFF, 0x7F, 0x41, 0x00})},
        {"huge ANSI length", Bytes({0x01, 0x02, 0x01, 0x02, 0x01, 0x0C, 0x00, 0x00, 0x00, 0x80})},
        {"short text length", Bytes({0x01, 0x02, 0x01, 0x02, 0x01, 0x06, 0x09, 'a'})},
        {"text where a number belongs", Bytes({0x01, 0x06, 0x01, '1', 0x00})},
        {"unknown tag", Bytes({0x01, 0x02, 0x01, 0x02, 0x01, 0x07, 0x00, 0x00})},
        {"truncated integer", Bytes({0x01, 0x04, 0x01, 0x00})},
    };
    for (const auto& c : cases)
        EXPECT_THROW(DecodeBiStringsItems(c.value), EStoredFormError) << c.what;

    EXPECT_THROW(DecodeStringList(Bytes({0x01, 0x06, 0x02, 'a'})), EStoredFormError);
    EXPECT_THROW(DecodeStringList(Bytes({0x01})), EStoredFormError);
}

TEST(StoredForm, FailedReadingLeavesTheTableAlone)
{
    TxBiStrings table;
    table.Add(9, QStringLiteral("a"), QStringLiteral("e"));
    const TxBiStrings before = table;
    // Declares two entries but holds one complete one, so the failure comes after an entry has
    // been read.
    const QByteArray value = Bytes({0x01, 0x02, 0x02, 0x02, 0x01, 0x06, 0x00, 0x06, 0x00});
    StoredValueReader reader(value);
    EXPECT_THROW(ReadBiStringsItems(reader, table), EStoredFormError);
    EXPECT_EQ(table, before);
}

TEST(StoredForm, MenuItemsRoundTripUnderTheLinkedItemsCurrentName)
{
    QWidget form;
    auto* print = new QAction(&form);
    print->setObjectName(QStringLiteral("MnuPrint"));
    TxBiMenuItems items(&form);
    StoredValueWriter w;
    w.writeListStart();
    w.writeInteger(2);
    // The first name differs from the action's in case and must still link; the second matches no
    // action and keeps a null MenuItem.
    for (const char* name : {"mnuprint", "MnuGone"}) {
        w.writeText(QString::fromLatin1(name));
        w.writeText(QStringLiteral("طباعة"));
        w.writeText(QStringLiteral("Print"));
    }
    w.writeListEnd();
    DecodeBiMenuItems(w.data(), items);
    items.ResolveMenuItems();
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Entries()[0].MenuItem, print);
    EXPECT_EQ(items.Entries()[1].MenuItem, nullptr);

    // Encoding takes the name from the linked action, so a rename survives storing; an unlinked
    // entry keeps the name it was read with.
    print->setObjectName(QStringLiteral("MnuPrintCard"));
    TxBiMenuItems reread(&form);
    DecodeBiMenuItems(EncodeBiMenuItems(items), reread);
    EXPECT_EQ(reread.Entries()[0].Name, QStringLiteral("MnuPrintCard"));
    EXPECT_EQ(reread.Entries()[1].Name, QStringLiteral("MnuGone"));
    EXPECT_EQ(reread.Entries()[1].Caption_a, QStringLiteral("طباعة"));

    // The declared item starts with a number tag where its name belongs; the two items read before
    // must stay.
    EXPECT_THROW(DecodeBiMenuItems(Bytes({0x01, 0x02, 0x01, 0x02}), reread), EStoredFormError);
    EXPECT_EQ(reread.Count(), 2);
}

} // namespace
} // namespace prismara
