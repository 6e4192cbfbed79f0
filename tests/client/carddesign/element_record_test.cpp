// The element record, its hint text, the kinds and the shared code text.
#include "client/carddesign/CardDesign.h"
#include "client/carddesign/CodeFieldText.h"
#include "client/carddesign/ElementKinds.h"

#include <QGuiApplication>
#include <QMap>
#include <QRect>
#include <gtest/gtest.h>

namespace prismara::testing {
namespace {

// Checks the element record and the helpers that derive texts from it: its defaults, the hint
// written from it and read back, the match between kinds and flags, design names cut to the
// column, and the text put into a code. The records are plain values built inside each test. The
// one thing shared is the application's layout direction, which the first test changes and puts
// back.
TEST(ElementRecord, DefaultsFollowTheApplicationDirection)
{
    TObject_Data r;
    // Stale values are set first to show that InitElement resets a used record and does not just
    // fill in gaps.
    r.Name = QStringLiteral("x");
    r.IsQR = true;
    InitElement(r, false);
    EXPECT_EQ(QRect(r.Left, r.Top, r.Width, r.Height), QRect(10, 10, 100, 20));
    EXPECT_EQ(r.BorderStyle, PenClear);
    EXPECT_EQ(r.FontName, QStringLiteral("Tahoma"));
    EXPECT_EQ(r.FontSize, 11);
    EXPECT_EQ(r.FontColor, QColor(0, 0, 128));
    EXPECT_EQ(r.BackColor, QColor(Qt::white));
    EXPECT_EQ(r.Alignment, TextLeft);
    EXPECT_TRUE(r.Name.isEmpty());
    EXPECT_FALSE(r.IsQR);
    EXPECT_TRUE(r.Stretch && r.Center && r.KeepAspectRatio);

    // The second argument chooses the starting height: 20 for a text element, 100 for a picture.
    InitElement(r, true);
    EXPECT_EQ(r.Height, 100);

    // The direction belongs to the whole application, so it is restored straight after the call;
    // left as it is, it would change the defaults in later tests. InitElement reads it at the time
    // of the call, so the record keeps TextRight.
    qGuiApp->setLayoutDirection(Qt::RightToLeft);
    InitElement(r, false);
    qGuiApp->setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(r.Alignment, TextRight);
}

// A hint is name, kind and, for picture elements, a third part, joined by colons. An empty name is
// written as "Empty" and read back as empty.
TEST(ElementRecord, HintTextsAndReadingThemBack)
{
    struct Case { QString kind; QString name; QString barcodeType; QString hint; bool picture; };
    const Case cases[] = {
        {QStringLiteral("Text"), QStringLiteral("First_Name"), {}, QStringLiteral("First_Name:Text"), false},
        {QStringLiteral("Text"), {}, {}, QStringLiteral("Empty:Text"), false},
        {QStringLiteral("image"), QStringLiteral("Photo"), {}, QStringLiteral("Photo:Image:none"), true},
        {QStringLiteral("Footer"), QStringLiteral("Footer_Page2"), {}, QStringLiteral("Footer_Page2:Footer:None"), true},
        {QStringLiteral("Logo"), QStringLiteral("logo"), {}, QStringLiteral("logo:Logo:None"), true},
        {QStringLiteral("QRBarcode"), QStringLiteral("A|B"), {}, QStringLiteral("A|B:QRBarCode:None"), true},
        {QStringLiteral("Barcode"), QStringLiteral("No"), QStringLiteral("bcCode39"), QStringLiteral("No:BarCode:bcCode39"), true},
        {QStringLiteral("Barcode"), QStringLiteral("No"), {}, QStringLiteral("No:BarCode:"), true},
        {QStringLiteral("Background"), QStringLiteral("Background1"), {}, QStringLiteral("Background1:Background:None"), true},
    };
    for (const Case& c : cases) {
        TObject_Data r;
        r.Kind = c.kind;
        r.Name = c.name;
        r.BarcodeType = c.barcodeType;
        EXPECT_EQ(ElementHint(r), c.hint);
        TObject_Data back;
        // The caller has to say whether the element is a picture, because the flag decides if a
        // third part is read.
        ReadElementHint(c.hint, c.picture, back);
        EXPECT_EQ(back.Name, c.name) << c.hint.toStdString();
        // For a picture the third part is taken over as it stands, so a logo's record reads back
        // "None" as its barcode type. "No:BarCode:" ends in an empty part and gives an empty type.
        EXPECT_EQ(back.BarcodeType, c.picture ? c.hint.section(u':', 2) : QString());
        // The hint may spell a kind in other letter case than the record, as "QRBarcode" against
        // "QRBarCode", so kinds are compared with SameKind and not as plain strings.
        EXPECT_TRUE(SameKind(back.Kind, c.picture ? c.hint.section(u':', 1, 1) : QStringLiteral("Text")));
    }
}

TEST(ElementRecord, KindsSayWhatTheyCanDo)
{
    const CardElementKind all[] = {CardElementKind::Field,  CardElementKind::TextOnly, CardElementKind::Image,
                                   CardElementKind::Footer, CardElementKind::Logo,     CardElementKind::QRCode,
                                   CardElementKind::Barcode, CardElementKind::Background};
    for (CardElementKind kind : all) {
        TObject_Data r;
        // Setting a kind and asking for it must agree for all eight kinds. Exactly one flag may be
        // on, and each kind draws in exactly one way: text, picture or code.
        SetKindFlags(r, kind);
        EXPECT_EQ(KindOfElement(r), kind);
        const int flags = r.IsQR + r.IsBarcode + r.IsField + r.IsImage + r.IsLogo + r.IsFooter + r.IsTextOnly + r.IsBackground;
        EXPECT_EQ(flags, 1);
        const ElementAbilities a = AbilitiesOf(kind);
        EXPECT_EQ(int(a.drawsText) + int(a.drawsPicture) + int(a.drawsCode), 1);
    }
    EXPECT_TRUE(AbilitiesOf(CardElementKind::QRCode).manyColumns);
    EXPECT_FALSE(AbilitiesOf(CardElementKind::QRCode).hasFrame);
    EXPECT_FALSE(AbilitiesOf(CardElementKind::Barcode).manyColumns);

    // Kind texts of stored designs, in any letter case.
    TObject_Data r;
    for (const auto& [text, kind] : {std::pair{QStringLiteral("qrbarcode"), CardElementKind::QRCode},
                                     std::pair{QStringLiteral("BARCODE"), CardElementKind::Barcode},
                                     std::pair{QStringLiteral("Image"), CardElementKind::Image}}) {
        r.Kind = text;
        EXPECT_EQ(KindOfElement(r), kind);
    }
    // Field and TextOnly share the kind text "Text"; the name alone separates them. Without a name
    // it is fixed text, with one it shows a column.
    r.Kind = QStringLiteral("Text");
    r.Name.clear();
    EXPECT_EQ(KindOfElement(r), CardElementKind::TextOnly);
    r.Name = QStringLiteral("First_Name");
    EXPECT_EQ(KindOfElement(r), CardElementKind::Field);
    r.Kind = QStringLiteral("Sticker");
    // An unknown kind text gives no value rather than a default kind, so callers must test the
    // result before using it.
    EXPECT_FALSE(KindOfElement(r).has_value());
}

TEST(ElementRecord, DesignNamesFitTheColumn)
{
    const QString longName(60, u'n');
    EXPECT_EQ(FitDesignName(longName).size(), kMaxDesignNameLength);
    // "CopyOf " adds 7 characters to the 45, making 52, so the last two "x" are cut.
    const QString copy = CopyDesignName(QString(45, u'x'));
    EXPECT_EQ(copy.size(), 50);
    EXPECT_TRUE(copy.startsWith(QStringLiteral("CopyOf xxx")));
    EXPECT_EQ(CopyDesignName(QStringLiteral("Staff")), QStringLiteral("CopyOf Staff"));
    EXPECT_EQ(DefaultDesignName(QStringLiteral("Staff"), 3), QStringLiteral("Staff_3"));
    // The cut falls on the table name and not on the number: 47 times "n" and "_12" make 50.
    // Cutting the end instead would lose the part that tells designs apart.
    const QString fallback = DefaultDesignName(longName, 12);
    EXPECT_EQ(fallback.size(), 50);
    EXPECT_TRUE(fallback.endsWith(QStringLiteral("_12")));
}

// The column list is split at each bar, every column is looked up through the callback, and the
// values are joined with the separator.
TEST(CodeFieldText, JoinsColumnValuesInOrder)
{
    const QMap<QString, QString> record{{QStringLiteral("a"), QStringLiteral("Ali")},
                                        {QStringLiteral("b"), QStringLiteral("Hassan")},
                                        {QStringLiteral("c"), QStringLiteral("1234")},
                                        {QStringLiteral("e"), QString()}};
    // No value means the record lacks the column; an empty string means the column is there but
    // blank. The join treats the two differently, so they must not be merged.
    const CodeColumnValue valueOf = [&](const QString& column) -> std::optional<QString> {
        if (!record.contains(column))
            return std::nullopt;
        return record.value(column);
    };
    // A blank column keeps its place, so "a|e|c" gives "Ali;;1234", while an empty part of the
    // list is skipped, so "a||c|" gives "Ali;1234".
    struct Case { QString columns; QString separator; QString text; QString missing; };
    const Case cases[] = {
        {QStringLiteral("a|b|c"), QStringLiteral(";"), QStringLiteral("Ali;Hassan;1234"), {}},
        {QStringLiteral("c"), QStringLiteral(";"), QStringLiteral("1234"), {}},
        {QStringLiteral("a|e|c"), QStringLiteral(";"), QStringLiteral("Ali;;1234"), {}},
        {QStringLiteral("a|b"), QString(), QStringLiteral("AliHassan"), {}},
        {QStringLiteral("a|b"), QStringLiteral(" - "), QStringLiteral("Ali - Hassan"), {}},
        {QStringLiteral("a||c|"), QStringLiteral(";"), QStringLiteral("Ali;1234"), {}},
        // A missing column never leaves a partial code.
        {QStringLiteral("a|x|c"), QStringLiteral(";"), QString(), QStringLiteral("x")},
        {QStringLiteral("x"), QStringLiteral(";"), QString(), QStringLiteral("x")},
        {QString(), QStringLiteral(";"), QString(), {}},
    };
    for (const Case& c : cases) {
        const CodeFieldText code = JoinCodeFieldValues(c.columns, c.separator, valueOf);
        EXPECT_EQ(code.Text, c.text) << c.columns.toStdString();
        // An empty text alone does not mean failure, since an empty column list gives one too; the
        // missing column's name marks the difference.
        EXPECT_EQ(code.MissingColumn, c.missing) << c.columns.toStdString();
    }
}

} // namespace
} // namespace prismara::testing
