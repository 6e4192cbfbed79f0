/*
 * Holds the rules of the element dialog as plain functions without widgets: which kinds it offers,
 * how list positions map to stored values, which controls a kind needs, and whether the choices
 * are complete. The mappings run both ways over fixed tables, so the order of a table is part of
 * its meaning. The functions keep no state beyond constant lists.
 */
#include "client/carddesign/designer/ElementChoices.h"
#include "framework/core/Language.h"

#include <algorithm>

namespace prismara {

const std::vector<CardElementKind>& DialogKinds()
{
    static const std::vector<CardElementKind> kinds{CardElementKind::Field,  CardElementKind::TextOnly,
                                                    CardElementKind::Image,  CardElementKind::Footer,
                                                    CardElementKind::Logo,   CardElementKind::QRCode,
                                                    CardElementKind::Barcode, CardElementKind::Background};
    return kinds;
}

// Answers the position in DialogKinds. A kind that is not in the list gives the list's size, 8,
// which is not a valid index, so callers must check before using it.
int DialogKindIndex(CardElementKind kind)
{
    const auto& kinds = DialogKinds();
    return int(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
}

namespace {
// The order must match BorderStyleItems, whose texts stand at the same positions: position 2 is
// psDash and maps to PenDash. A new style needs an entry in both and a new bound in the two loops
// and range checks.
constexpr int kBorderStyles[] = {PenClear, PenSolid, PenDash, PenDot, PenDashDot, PenDashDotDot};
constexpr int kAligns[] = {AlignNone, AlignBottom, AlignLeft, AlignRight, AlignClient};
} // namespace

int BorderStyleOfPosition(int position)
{
    return position >= 0 && position < 6 ? kBorderStyles[position] : PenClear;
}

int PositionOfBorderStyle(int penStyle)
{
    for (int i = 0; i < 6; ++i)
        if (kBorderStyles[i] == penStyle)
            return i;
    // An unknown pen style falls back to position 0, PenClear, just as BorderStyleOfPosition does
    // for a position outside 0 to 5.
    return 0;
}

QStringList BorderStyleItems()
{
    return {QStringLiteral("psClear"), QStringLiteral("psSolid"), QStringLiteral("psDash"),
            QStringLiteral("psDot"), QStringLiteral("psDashDot"), QStringLiteral("psDashDotDot")};
}

int AlignOfPosition(int position)
{
    // Alignment has no fallback value: an unknown position or align gives -1 in both directions,
    // so the caller can tell no choice from AlignNone at position 0.
    return position >= 0 && position < 5 ? kAligns[position] : -1;
}

int PositionOfAlign(int align)
{
    for (int i = 0; i < 5; ++i)
        if (kAligns[i] == align)
            return i;
    return -1;
}

const QStringList& BarcodeTypeNames()
{
    static const QStringList names{
        QStringLiteral("bcCode_2_5_interleaved"), QStringLiteral("bcCode_2_5_industrial"),
        QStringLiteral("bcCode_2_5_matrix"),      QStringLiteral("bcCode39"),
        QStringLiteral("bcCode39Extended"),       QStringLiteral("bcCode128A"),
        QStringLiteral("bcCode128B"),             QStringLiteral("bcCode128C"),
        QStringLiteral("bcCode93"),               QStringLiteral("bcCode93Extended"),
        QStringLiteral("bcCodeMSI"),              QStringLiteral("bcCodePostNet"),
        QStringLiteral("bcCodeCodabar"),          QStringLiteral("bcCodeEAN8"),
        QStringLiteral("bcCodeEAN13"),            QStringLiteral("bcCodeUPC_A"),
        QStringLiteral("bcCodeUPC_E0"),           QStringLiteral("bcCodeUPC_E1"),
        QStringLiteral("bcCodeUPC_Supp2"),        QStringLiteral("bcCodeUPC_Supp5"),
        QStringLiteral("bcCodeEAN128A"),          QStringLiteral("bcCodeEAN128B"),
        QStringLiteral("bcCodeEAN128C")};
    return names;
}

// Ignores case. An unknown or empty name gives 0, the interleaved 2 of 5 type, so the result is
// always a valid index but does not show whether the name was found.
int BarcodeTypeIndex(const QString& name)
{
    const QStringList& names = BarcodeTypeNames();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

// Some flags build on others: font is set first because sample copies it and rotation extends it
// to barcodes. A Field thus gets border, font, rotation, sample, fieldList and label, while a
// QRCode gets fieldList alone.
KindControls ShowControlsForKind(CardElementKind kind)
{
    KindControls c;
    using K = CardElementKind;
    c.border = kind != K::QRCode;
    c.font = kind == K::Field || kind == K::TextOnly;
    c.rotation = c.font || kind == K::Barcode;
    c.sample = c.font;
    c.fieldList = kind == K::Field || kind == K::Image || kind == K::QRCode || kind == K::Barcode;
    c.label = kind == K::Field || kind == K::TextOnly || kind == K::Image;
    c.picture = kind == K::Image || kind == K::Footer || kind == K::Logo || kind == K::Background;
    c.barcodeType = kind == K::Barcode;
    return c;
}

// A barcode takes only the first checked column; other kinds join them all, so Name and Phone
// become Name|Phone. With nothing checked, both ways give an empty string.
QString JoinCheckedColumns(const QStringList& checked, CardElementKind kind)
{
    if (kind == CardElementKind::Barcode)
        return checked.value(0);
    return checked.join(u'|');
}

QStringList OfferedColumns(const QStringList& columns, bool showAllTableFields, bool showAllCardDesignData)
{
    // Both settings must be on to offer the full list. Otherwise the columns named below are
    // dropped whatever their case, so user_id goes too, and the rest keep their order.
    if (showAllTableFields && showAllCardDesignData)
        return columns;
    static const QStringList system{
        QStringLiteral("AutoNo"),  QStringLiteral("User_ID"),     QStringLiteral("Card_Date"),
        QStringLiteral("Print_Card_Before_Expire"), QStringLiteral("Exp_date"), QStringLiteral("Print_count"),
        QStringLiteral("PImage"),  QStringLiteral("PImage2")};
    QStringList offered;
    for (const QString& column : columns)
        if (!system.contains(column, Qt::CaseInsensitive))
            offered << column;
    return offered;
}

// Reports the first problem found, or an empty string when the choices are complete. The side is
// checked last, so it is mentioned only once the element's own data is there. An Image needs a
// field name rather than a picture, and a Field may have an empty label.
QString ElementChoiceError(CardElementKind kind, bool hasPicture, const QString& name, const QString& label,
                           bool sideChosen)
{
    using K = CardElementKind;
    if ((kind == K::Footer || kind == K::Logo || kind == K::Background) && !hasPicture)
        return BiDiText(QStringLiteral("يجب اختيار ملف الصورة"), QStringLiteral("You must Select Iamge File"));
    if ((kind == K::Field || kind == K::Image || kind == K::QRCode || kind == K::Barcode) && name.isEmpty())
        return BiDiText(QStringLiteral("يجب اختيار اسم الحقل"), QStringLiteral("You must Select Field Name"));
    if (kind == K::TextOnly && label.isEmpty())
        return BiDiText(QStringLiteral("يجب إدخال عنوان الحقل "), QStringLiteral("You must enter Field Label "));
    if (!sideChosen)
        return BiDiText(QStringLiteral("اختر الحقل في الوجه الأمامي أو الخلفي"),
                        QStringLiteral("Select Field in front or back side"));
    return {};
}

} // namespace prismara
