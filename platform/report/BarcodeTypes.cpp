/*
 * Translates between barcode type numbers, their names and zint's symbology constants by searching
 * one fixed table. Names are matched without regard to case, and unknown ones fall back to
 * interleaved 2 of 5.
 */
#include "platform/report/BarcodeTypes.h"

#include <zint.h>

#include <array>

namespace prismara::report {

namespace {

// One row of the table. Several rows can share a symbology, as EAN8 and EAN13 do, so a symbology
// does not lead back to one name.
struct BarcodeType {
    int number;
    const char* name;
    int symbology;
};

// Code 128 A and C have no forced-subset symbology in zint 2.11: zint picks
// the subsets itself, which gives the shortest valid code for the same data.
constexpr std::array<BarcodeType, 23> kTypes{{
    {0, "bcCode_2_5_interleaved", BARCODE_C25INTER},
    {1, "bcCode_2_5_industrial", BARCODE_C25IND},
    {2, "bcCode_2_5_matrix", BARCODE_C25STANDARD},
    {3, "bcCode39", BARCODE_CODE39},
    {4, "bcCode39Extended", BARCODE_EXCODE39},
    {6, "bcCode128A", BARCODE_CODE128},
    {7, "bcCode128B", BARCODE_CODE128B},
    {8, "bcCode128C", BARCODE_CODE128},
    {9, "bcCode93", BARCODE_CODE93},
    {10, "bcCode93Extended", BARCODE_CODE93},
    {11, "bcCodeMSI", BARCODE_MSI_PLESSEY},
    {12, "bcCodePostNet", BARCODE_POSTNET},
    {13, "bcCodeCodabar", BARCODE_CODABAR},
    {14, "bcCodeEAN8", BARCODE_EANX},
    {15, "bcCodeEAN13", BARCODE_EANX},
    {16, "bcCodeUPC_A", BARCODE_UPCA},
    {17, "bcCodeUPC_E0", BARCODE_UPCE},
    {18, "bcCodeUPC_E1", BARCODE_UPCE},
    {19, "bcCodeUPC_Supp2", BARCODE_EANX},
    {20, "bcCodeUPC_Supp5", BARCODE_EANX},
    {22, "bcCodeEAN128A", BARCODE_GS1_128},
    {23, "bcCodeEAN128B", BARCODE_GS1_128},
    {24, "bcCodeEAN128C", BARCODE_GS1_128},
}};

const BarcodeType* findByName(const QString& name)
{
    for (const auto& type : kTypes)
        if (name.compare(QLatin1String(type.name), Qt::CaseInsensitive) == 0)
            return &type;
    return nullptr;
}

} // namespace

QString BarcodeTypeName(int number)
{
    // Searched by number, not indexed, because the numbers have gaps: 6 sits at index 5, and 5
    // itself yields an empty string.
    for (const auto& type : kTypes)
        if (type.number == number)
            return QString::fromLatin1(type.name);
    return {};
}

int BarcodeTypeFromName(const QString& name)
{
    const BarcodeType* type = findByName(name);
    // An unknown name gives 0, which is also the number of a real type, so the result alone does
    // not show that the name was missing.
    return type ? type->number : 0;
}

QStringList barcodeTypeNames()
{
    QStringList names;
    // Names come in table order, so a position in this list is not a type number.
    for (const auto& type : kTypes)
        names << QString::fromLatin1(type.name);
    return names;
}

int zintSymbologyFor(const QString& name)
{
    const BarcodeType* type = findByName(name);
    // The fallback is the symbology of type 0, in step with BarcodeTypeFromName.
    return type ? type->symbology : BARCODE_C25INTER;
}

} // namespace prismara::report
