/*
 * Checks the mapping between barcode type names and numbers, and the encoders that turn text into
 * bars or QR modules. Both encoders report bad input through an error in their result, so the
 * tests inspect that result and expect no exception.
 */
#include "platform/report/BarcodeTypes.h"
#include "platform/report/CodeSymbols.h"

#include <gtest/gtest.h>

using namespace prismara::report;

TEST(BarcodeTypes, NamesAndNumbers)
{
    EXPECT_EQ(barcodeTypeNames().size(), 23);
    // Lookup ignores case, and a name that is not known falls back to type 0.
    EXPECT_EQ(BarcodeTypeFromName("BCCODE39"), 3);
    EXPECT_EQ(BarcodeTypeFromName("nonsense"), 0);
    EXPECT_EQ(BarcodeTypeFromName(""), 0);
    EXPECT_EQ(BarcodeTypeName(24), "bcCodeEAN128C");
    // The numbering has gaps: 5 and 21 lie below the valid 24 yet have no name, and like 99 they
    // give an empty string.
    EXPECT_EQ(BarcodeTypeName(5), "");
    EXPECT_EQ(BarcodeTypeName(21), "");
    EXPECT_EQ(BarcodeTypeName(99), "");
    for (const QString& name : barcodeTypeNames())
        EXPECT_EQ(BarcodeTypeName(BarcodeTypeFromName(name)), name);
}

TEST(BarcodeTypes, EveryTypeCodesTypicalData)
{
    // One sample for each of the 23 names, plus an unknown name that must still produce a barcode.
    // The EAN and UPC-A samples leave out the check digit, as in 12 digits for EAN-13.
    const struct {
        const char* type;
        const char* text;
    } cases[] = {
        {"bcCode_2_5_interleaved", "12345678"}, {"bcCode_2_5_industrial", "1234567"},
        {"bcCode_2_5_matrix", "1234567"},       {"bcCode39", "EMP-1001"},
        {"bcCode39Extended", "Emp 1001"},       {"bcCode128A", "EMP1001"},
        {"bcCode128B", "Emp 1001"},             {"bcCode128C", "12345678"},
        {"bcCode93", "EMP1001"},                {"bcCode93Extended", "Emp1001"},
        {"bcCodeMSI", "1234567"},               {"bcCodePostNet", "12345"},
        {"bcCodeCodabar", "1234567"},           {"bcCodeEAN8", "1234567"},
        {"bcCodeEAN13", "590123412345"},        {"bcCodeUPC_A", "03600029145"},
        {"bcCodeUPC_E0", "123456"},             {"bcCodeUPC_E1", "123456"},
        {"bcCodeUPC_Supp2", "12"},              {"bcCodeUPC_Supp5", "12345"},
        {"bcCodeEAN128A", "[01]09501101530003"}, {"bcCodeEAN128B", "(10)ABC123"},
        {"bcCodeEAN128C", "1001 plain text"},   {"unknown name", "12345678"},
    };
    for (const auto& c : cases) {
        const BarcodeShape shape = encodeBarcode(c.type, c.text, true);
        EXPECT_TRUE(shape.ok()) << c.type << ": " << shape.error.toStdString();
        EXPECT_GT(shape.size.width(), 0) << c.type;
    }
    // Interleaved 2 of 5 can code digits only, so letters are an error, as is empty text.
    EXPECT_FALSE(encodeBarcode("bcCode_2_5_interleaved", "ABC", true).ok());
    EXPECT_FALSE(encodeBarcode("bcCode39", "", true).ok());
}

TEST(QrCode, CodesUtf8AndRefusesTooLongTexts)
{
    const QrMatrix small = encodeQr(QStringLiteral("1001;سارة"));
    // The smallest QR code has 21 x 21 modules, and modules holds one entry for each, so 441 at
    // that size.
    EXPECT_GE(small.size, 21);
    EXPECT_EQ(small.modules.size(), small.size * small.size);
    EXPECT_EQ(encodeQr({}).size, 0);
    // Lower-case letters need byte mode, which holds at most 2953 characters, so 4000 cannot fit.
    // Size 0 marks the failure.
    const QrMatrix huge = encodeQr(QString(4000, QLatin1Char('x')));
    EXPECT_EQ(huge.size, 0);
    EXPECT_FALSE(huge.error.isEmpty());
}
