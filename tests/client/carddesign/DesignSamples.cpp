/*
 * Builds the sample card the design tests share, along with its picture files, and brings records
 * into a form in which they can be compared. EightKindDesign makes each record through the element
 * helper, changes the properties that matter for its kind and appends it to the front or the back.
 * It then writes one picture per asset and stores the paths in the design. The render tests rely
 * on exact positions, column names and colours from here, so a change to the sample must be
 * matched there.
 */
#include "DesignSamples.h"

#include "client/carddesign/ElementKinds.h"

#include <QImage>

namespace prismara::testing {

QString WriteSamplePicture(const QString& folder, const QString& name, QColor color, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = folder + u'/' + name;
    // The format is given by name, so it does not depend on the ending of the file name.
    image.save(path, "PNG");
    return path;
}

namespace {

TObject_Data element(CardElementKind kind, const QString& name, QRect rect, bool front)
{
    TObject_Data r;
    // Kinds that draw a picture or a code get different starting values from text kinds, so this
    // call must come before the other members are set.
    InitElement(r, AbilitiesOf(kind).drawsPicture || AbilitiesOf(kind).drawsCode);
    r.Kind = KindTextOf(kind);
    r.Name = name;
    r.Left = rect.left();
    r.Top = rect.top();
    r.Width = rect.width();
    r.Height = rect.height();
    r.OnFront = front;
    // An element lies on exactly one side, so the second flag is always the opposite of the first.
    r.OnBack = !front;
    return r;
}

} // namespace

CardDesign EightKindDesign(const QString& folder)
{
    CardDesign d;
    // At 96 dots per inch, 324 by 205 is about 85.7 by 54.2 mm, close to the size of a bank card.
    d.Front.Size = QSize(324, 205);
    d.Front.UseColor = true;
    d.Front.Color = QColor(0xF0, 0xF8, 0xFF);
    d.Back.Size = QSize(324, 205);

    // Stored order: backgrounds, then pictures and codes, then texts.
    TObject_Data background = element(CardElementKind::Background, AssetName::FrontBackground, {0, 0, 324, 205}, true);
    background.Align = AlignClient;
    background.IsBackground = true;
    d.Front.Elements.push_back(background);

    // The render test samples the middle of this rectangle, at 8 + 24 and 8 + 20, and expects the
    // logo's colour there.
    TObject_Data logo = element(CardElementKind::Logo, AssetName::Logo, {8, 8, 48, 40}, true);
    logo.BorderStyle = PenDot;
    logo.BorderColor = QColor(0, 128, 0);
    logo.KeepAspectRatio = false;
    d.Front.Elements.push_back(logo);

    // Top 185 plus height 20 gives 205, the card's height, so the rectangle agrees with the bottom
    // alignment.
    TObject_Data footer = element(CardElementKind::Footer, AssetName::FrontFooter, {0, 185, 324, 20}, true);
    footer.Align = AlignBottom;
    footer.Stretch = false;
    d.Front.Elements.push_back(footer);

    // The middle of this rectangle, 275 by 85, is where the render test looks for the record's
    // photo.
    TObject_Data photo = element(CardElementKind::Image, QStringLiteral("Photo"), {240, 40, 70, 90}, true);
    photo.Center = false;
    photo.Transparent = true;
    photo.BorderStyle = PenSolid;
    photo.BorderColor = QColor(0, 0, 255);
    d.Front.Elements.push_back(photo);

    // The name lists three columns parted by bars; when printed, their values are joined with
    // semicolons. The square ends at 150 + 87 = 237, just left of the photo at 240, so nothing
    // covers the code.
    TObject_Data qr = element(CardElementKind::QRCode, QStringLiteral("First_Name|Last_Name|Staff_No"),
                              {150, 60, 87, 87}, true);
    d.Front.Elements.push_back(qr);

    // For a barcode the name is a single column. The type is a form of Code 128, which is what the
    // scanner reports in the render test.
    TObject_Data barcode = element(CardElementKind::Barcode, QStringLiteral("Staff_No"), {10, 140, 130, 40}, true);
    barcode.BarcodeType = QStringLiteral("bcCode128B");
    barcode.BorderStyle = PenDash;
    barcode.BorderColor = QColor(255, 0, 0);
    d.Front.Elements.push_back(barcode);

    TObject_Data field = element(CardElementKind::Field, QStringLiteral("First_Name"), {70, 60, 75, 22}, true);
    field.FontName = QStringLiteral("Tahoma");
    field.FontSize = 12;
    field.FontStyle = StyleBold | StyleItalic;
    field.FontColor = QColor(0x20, 0x30, 0x40);
    field.BackColor = QColor(0xFF, 0xFF, 0xE0);
    field.Alignment = TextCenter;
    field.RTLReading = true;
    field.WordWrap = true;
    field.Wysiwyg = true;
    field.HideZero = true;
    field.StretchText = true;
    field.BorderStyle = PenDashDot;
    d.Front.Elements.push_back(field);

    // Fixed text reads no column, so its name is empty and the words are in Caption.
    TObject_Data caption = element(CardElementKind::TextOnly, QString(), {70, 10, 150, 22}, true);
    caption.Caption = QStringLiteral("Employee card");
    caption.Alignment = TextRight;
    caption.AutoWidth = true;
    d.Front.Elements.push_back(caption);

    TObject_Data backBackground = element(CardElementKind::Background, AssetName::BackBackground, {0, 0, 324, 205}, false);
    backBackground.Align = AlignClient;
    backBackground.IsBackground = true;
    d.Back.Elements.push_back(backBackground);
    // Without an alignment of its own this footer reaches the bottom edge through its rectangle
    // alone: 180 + 25 = 205.
    TObject_Data backFooter = element(CardElementKind::Footer, AssetName::BackFooter, {0, 180, 324, 25}, false);
    d.Back.Elements.push_back(backFooter);
    TObject_Data backText = element(CardElementKind::TextOnly, QString(), {20, 20, 280, 40}, false);
    backText.Caption = QStringLiteral("إذا وجدت هذه البطاقة يرجى إعادتها");
    backText.Rotation = 0;
    backText.Alignment = TextRight;
    d.Back.Elements.push_back(backText);

    // Each asset has its own colour, so two swapped pictures can be told apart. The design keeps
    // paths, so the folder must last as long as the pictures are needed.
    d.assetFile(DesignAsset::Logo) = WriteSamplePicture(folder, QStringLiteral("logo.png"), Qt::red);
    d.assetFile(DesignAsset::FrontFooter) = WriteSamplePicture(folder, QStringLiteral("footer1.png"), Qt::green);
    d.assetFile(DesignAsset::BackFooter) = WriteSamplePicture(folder, QStringLiteral("footer2.png"), Qt::blue);
    d.assetFile(DesignAsset::FrontBackground) = WriteSamplePicture(folder, QStringLiteral("bg1.png"), Qt::yellow);
    d.assetFile(DesignAsset::BackBackground) = WriteSamplePicture(folder, QStringLiteral("bg2.png"), Qt::cyan);
    return d;
}

// The record comes in by value, so the caller's copy stays as it was.
TObject_Data Comparable(TObject_Data r)
{
    // A kind that is not recognised keeps its text, so it still shows up as a difference.
    if (const auto kind = KindOfElement(r))
        r.Kind = KindTextOf(*kind);
    r.Description.clear();
    r.QRHint.clear();
    r.PictureFile.clear();
    // Setting the flags for Field and then clearing IsField leaves no kind flag set, whatever the
    // element's kind was.
    SetKindFlags(r, CardElementKind::Field);
    r.IsField = false;
    // OnFront is left alone, so the side an element lies on still counts in the comparison.
    r.OnBack = false;
    return r;
}

} // namespace prismara::testing
