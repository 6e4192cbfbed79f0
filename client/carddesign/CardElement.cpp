/*
 * Gives element records their defaults, turns them into hint text and back, and decides which kind
 * a record is. A record carries its kind twice, as Kind text and as flags. KindOfElement reads the
 * flags first and falls back on the text, while SetKindFlags and KindTextOf produce the two forms
 * from a kind. AbilitiesOf tells from the kind alone what an element draws and whether it reads
 * columns.
 */
#include "client/carddesign/CardElement.h"
#include "client/carddesign/ElementKinds.h"

#include <QGuiApplication>

namespace prismara {

void InitElement(TObject_Data& record, bool pictureElement)
{
    // Kind and the kind flags end up unset, so KindOfElement finds no kind until the caller sets
    // one.
    record = TObject_Data{};
    record.Height = pictureElement ? 100 : 20;
    record.Alignment = QGuiApplication::layoutDirection() == Qt::RightToLeft ? TextRight : TextLeft;
}

bool SameKind(const QString& kind, const QString& kindText)
{
    return kind.compare(kindText, Qt::CaseInsensitive) == 0;
}

bool IsPictureKind(const QString& kind)
{
    // An empty or unknown kind also counts as a picture kind.
    return !SameKind(kind, ElementKindText::Text);
}

QString ElementHint(const TObject_Data& record)
{
    // The placeholder keeps the first piece filled; ReadElementHint turns it back into an empty
    // name.
    const QString name = record.Name.isEmpty() ? QStringLiteral("Empty") : record.Name;
    const QString& kind = record.Kind;
    QString tail;
    if (SameKind(kind, ElementKindText::Image))
        tail = QStringLiteral(":Image:none");
    else if (SameKind(kind, ElementKindText::Footer))
        tail = QStringLiteral(":Footer:None");
    else if (SameKind(kind, ElementKindText::Logo))
        tail = QStringLiteral(":Logo:None");
    else if (SameKind(kind, ElementKindText::QRBarcode))
        tail = QStringLiteral(":QRBarCode:None");
    else if (SameKind(kind, ElementKindText::Barcode))
        tail = QStringLiteral(":BarCode:") + record.BarcodeType;
    else if (SameKind(kind, ElementKindText::Background))
        tail = QStringLiteral(":Background:None");
    else
        tail = QStringLiteral(":Text");
    return name + tail;
}

void ReadElementHint(const QString& hint, bool pictureElement, TObject_Data& record)
{
    // "CardNo:BarCode:EAN13" gives the name CardNo, the kind BarCode and the type EAN13. A piece
    // the hint lacks reads as an empty string.
    const QStringList pieces = hint.split(u':');
    record.Name = pieces.value(0);
    if (pictureElement) {
        // The kind keeps the hint's spelling, "BarCode" rather than "Barcode", so later
        // comparisons must go through SameKind.
        record.Kind = pieces.value(1);
        record.BarcodeType = pieces.value(2);
    } else {
        record.Kind = ElementKindText::Text;
    }
    if (record.Name == QLatin1String("Empty"))
        record.Name.clear();
}

ElementAbilities AbilitiesOf(CardElementKind kind)
{
    ElementAbilities a;
    switch (kind) {
    case CardElementKind::Field:
        a.drawsText = a.hasFrame = a.readsColumn = true;
        break;
    case CardElementKind::TextOnly:
        a.drawsText = a.hasFrame = true;
        break;
    case CardElementKind::Image:
        a.drawsPicture = a.hasFrame = a.readsColumn = true;
        break;
    case CardElementKind::Footer:
    case CardElementKind::Logo:
    case CardElementKind::Background:
        a.drawsPicture = a.hasFrame = a.isAsset = true;
        break;
    case CardElementKind::QRCode:
        // The only kind that sets manyColumns, and the only one that leaves hasFrame alone.
        a.drawsCode = a.readsColumn = a.manyColumns = true;
        break;
    case CardElementKind::Barcode:
        a.drawsCode = a.hasFrame = a.readsColumn = true;
        break;
    }
    return a;
}

std::optional<CardElementKind> KindOfElement(const TObject_Data& r)
{
    // The first flag found wins, so the order matters when several are set: IsLogo with IsImage
    // gives Logo.
    if (r.IsLogo) return CardElementKind::Logo;
    if (r.IsFooter) return CardElementKind::Footer;
    if (r.IsBackground) return CardElementKind::Background;
    if (r.IsImage) return CardElementKind::Image;
    if (r.IsField) return CardElementKind::Field;
    if (r.IsQR) return CardElementKind::QRCode;
    if (r.IsBarcode) return CardElementKind::Barcode;
    if (r.IsTextOnly) return CardElementKind::TextOnly;
    // Field and TextOnly share the text "Text", so the name decides: "Surname" gives Field, an
    // empty name TextOnly.
    if (SameKind(r.Kind, ElementKindText::Text))
        return r.Name.isEmpty() ? CardElementKind::TextOnly : CardElementKind::Field;
    if (SameKind(r.Kind, ElementKindText::Image)) return CardElementKind::Image;
    if (SameKind(r.Kind, ElementKindText::Logo)) return CardElementKind::Logo;
    if (SameKind(r.Kind, ElementKindText::Footer)) return CardElementKind::Footer;
    if (SameKind(r.Kind, ElementKindText::QRBarcode)) return CardElementKind::QRCode;
    if (SameKind(r.Kind, ElementKindText::Barcode)) return CardElementKind::Barcode;
    if (SameKind(r.Kind, ElementKindText::Background)) return CardElementKind::Background;
    // No flag is set and Kind is empty or unknown, so callers must be ready for no kind.
    return std::nullopt;
}

void SetKindFlags(TObject_Data& r, CardElementKind kind)
{
    // Each flag is assigned, set or cleared, so no earlier kind survives. Kind itself is not
    // touched; KindTextOf supplies the matching text.
    r.IsQR = kind == CardElementKind::QRCode;
    r.IsBarcode = kind == CardElementKind::Barcode;
    r.IsField = kind == CardElementKind::Field;
    r.IsImage = kind == CardElementKind::Image;
    r.IsLogo = kind == CardElementKind::Logo;
    r.IsFooter = kind == CardElementKind::Footer;
    r.IsTextOnly = kind == CardElementKind::TextOnly;
    r.IsBackground = kind == CardElementKind::Background;
}

QString KindTextOf(CardElementKind kind)
{
    switch (kind) {
    case CardElementKind::Field:
    case CardElementKind::TextOnly: return ElementKindText::Text;
    case CardElementKind::Image: return ElementKindText::Image;
    case CardElementKind::Footer: return ElementKindText::Footer;
    case CardElementKind::Logo: return ElementKindText::Logo;
    case CardElementKind::QRCode: return ElementKindText::QRBarcode;
    case CardElementKind::Barcode: return ElementKindText::Barcode;
    case CardElementKind::Background: return ElementKindText::Background;
    }
    return {};
}

} // namespace prismara
