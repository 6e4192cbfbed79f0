// The element dialog's rules: barcode names, which columns a kind keeps,
// which columns are offered, and what OK refuses.
#include "client/carddesign/designer/ElementChoices.h"

#include <gtest/gtest.h>

namespace prismara {
namespace {

using K = CardElementKind;

// Checks the element dialog's decisions as plain functions, with no dialog or database opened.
// Values go in and a name, list, message or set of flags comes out, so the tests share no state
// and can run in any order. The larger rule sets are written as tables with one row per case, and
// the kind is printed on failure to show which row broke.
TEST(ElementChoices, BarcodeNamesAreFoundWithoutRegardToCase)
{
    EXPECT_EQ(BarcodeTypeNames().size(), 23);
    EXPECT_EQ(BarcodeTypeIndex(QStringLiteral("BCCODE128B")), 6);
    // The index counts from 0, so the last of the 23 names has 22.
    EXPECT_EQ(BarcodeTypeIndex(QStringLiteral("bcCodeEAN128C")), 22);
    // An unknown or empty name gives 0, which is also the index of the first name; a caller cannot
    // tell the two apart by the result.
    EXPECT_EQ(BarcodeTypeIndex(QStringLiteral("nothing")), 0);
    EXPECT_EQ(BarcodeTypeIndex(QString()), 0);
}

TEST(ElementChoices, ABarcodeKeepsTheFirstColumnAQrCodeAllOfThem)
{
    const QStringList three{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    EXPECT_EQ(JoinCheckedColumns(three, K::Barcode), QStringLiteral("A"));
    // The bar is the mark at which JoinCodeFieldValues later splits the column list, so both sides
    // must keep to it.
    EXPECT_EQ(JoinCheckedColumns(three, K::QRCode), QStringLiteral("A|B|C"));
    EXPECT_EQ(JoinCheckedColumns({}, K::Barcode), QString());
}

TEST(ElementChoices, SystemColumnsAreOfferedOnlyWhenBothSettingsAllow)
{
    const QStringList columns{QStringLiteral("AutoNo"), QStringLiteral("Name"), QStringLiteral("print_count"),
                              QStringLiteral("PImage"), QStringLiteral("Exp_date")};
    // With both settings on, the list comes back whole and in its own order. With either one off,
    // only Name is left of the five.
    EXPECT_EQ(OfferedColumns(columns, true, true), columns);
    for (auto [all, data] : {std::pair{true, false}, std::pair{false, true}, std::pair{false, false}})
        EXPECT_EQ(OfferedColumns(columns, all, data), QStringList{QStringLiteral("Name")});
}

TEST(ElementChoices, OkRefusesIncompleteChoices)
{
    // Messages are compared character for character, trailing space included. A Field with label
    // "x" but no name is still refused, so a label never stands in for the column; TextOnly is the
    // reverse and needs the label.
    const struct {
        K kind;
        bool picture;
        const char* name;
        const char* label;
        bool side;
        const char* error;   // empty: accepted
    } cases[] = {
        {K::Logo, false, "", "", true, "You must Select Iamge File"},
        {K::Footer, false, "", "", true, "You must Select Iamge File"},
        {K::Background, true, "", "", true, ""},
        {K::Field, false, "", "x", true, "You must Select Field Name"},
        {K::QRCode, false, "", "", true, "You must Select Field Name"},
        {K::Barcode, false, "A", "", true, ""},
        {K::TextOnly, false, "", "", true, "You must enter Field Label "},
        {K::TextOnly, false, "", "Hi", false, "Select Field in front or back side"},
        {K::Image, false, "Photo", "", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElementChoiceError(c.kind, c.picture, QString::fromLatin1(c.name), QString::fromLatin1(c.label), c.side),
                  QString::fromLatin1(c.error))
            << int(c.kind);
}

TEST(ElementChoices, EachKindShowsItsControls)
{
    const struct {
        K kind;
        // The rows below fill these flags by position, so a new flag must go in at the same place
        // in every row.
        bool sample, fields, label, picture, barcode, border, rotation;
    } cases[] = {
        {K::Field, true, true, true, false, false, true, true},
        {K::TextOnly, true, false, true, false, false, true, true},
        {K::Image, false, true, true, true, false, true, false},
        {K::Footer, false, false, false, true, false, true, false},
        {K::Logo, false, false, false, true, false, true, false},
        {K::QRCode, false, true, false, false, false, false, false},
        {K::Barcode, false, true, false, false, true, true, true},
        {K::Background, false, false, false, true, false, true, false},
    };
    for (const auto& c : cases) {
        const KindControls k = ShowControlsForKind(c.kind);
        EXPECT_EQ(k.sample, c.sample) << int(c.kind);
        EXPECT_EQ(k.fieldList, c.fields) << int(c.kind);
        EXPECT_EQ(k.label, c.label) << int(c.kind);
        EXPECT_EQ(k.picture, c.picture) << int(c.kind);
        EXPECT_EQ(k.barcodeType, c.barcode) << int(c.kind);
        EXPECT_EQ(k.border, c.border) << int(c.kind);
        EXPECT_EQ(k.rotation, c.rotation) << int(c.kind);
    }
    // Border and alignment lists map to the stored values both ways.
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(PositionOfBorderStyle(BorderStyleOfPosition(p)), p);
    // The round trip above would hold for any one-to-one mapping, so one position is tied to a
    // fixed style here. Minus one marks an alignment that has no place in the list.
    EXPECT_EQ(BorderStyleOfPosition(0), PenClear);
    EXPECT_EQ(PositionOfAlign(1), -1);   // top is never offered
    EXPECT_EQ(AlignOfPosition(4), AlignClient);
}

} // namespace
} // namespace prismara
