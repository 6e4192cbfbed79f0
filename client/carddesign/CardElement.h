#pragma once
// One element of a card design while it is edited: a plain value record that
// the designer, the element dialog and the stored format pass around.
// Positions and sizes are design-surface pixels.
#include <QColor>
#include <QString>

namespace prismara {

// Pen styles of an element border; 5 means no border.
enum ElementPenStyle : int { PenSolid = 0, PenDash = 1, PenDot = 2, PenDashDot = 3, PenDashDotDot = 4, PenClear = 5 };
// Font style bits (the same bits as the report module's).
enum ElementFontStyle : int { StyleBold = 1, StyleItalic = 2, StyleUnderline = 4, StyleStrikeOut = 8 };
// Text alignment inside an element.
enum ElementTextAlign : int { TextLeft = 0, TextRight = 1, TextCenter = 2 };
// Alignment of an element in its surface (1, top, is never produced).
enum ElementAlign : int { AlignNone = 0, AlignBottom = 2, AlignLeft = 3, AlignRight = 4, AlignClient = 5 };

struct TObject_Data {
    QString Name;          // column name(s) joined by "|", an asset name, or empty for a fixed text
    QString Caption;
    QString Kind;          // kind text, compared without regard to case
    QString PictureFile;
    QString Description;   // of the report view it was read from
    QString QRHint;        // Hint of the report view it was read from
    bool OnFront = false;
    bool OnBack = false;
    int Left = 10;
    int Top = 10;
    int Width = 100;
    int Height = 20;
    int BorderStyle = PenClear;
    QColor BorderColor = QColor(0, 0, 0);
    bool Transparent = false;
    bool Stretch = true;
    bool Center = true;
    bool KeepAspectRatio = true;
    bool AutoSize = false;
    QString FontName = QStringLiteral("Tahoma");
    int FontSize = 11;
    QColor FontColor = QColor(0, 0, 0x80);    // navy
    int FontStyle = 0;                        // ElementFontStyle bits
    QColor BackColor = QColor(0xFF, 0xFF, 0xFF);
    bool IsQR = false;
    bool IsBarcode = false;
    bool IsField = false;
    bool IsImage = false;
    bool IsLogo = false;
    bool IsFooter = false;
    bool IsTextOnly = false;
    int Alignment = TextLeft;
    int Align = AlignNone;
    QString BarcodeType;
    bool RTLReading = false;
    bool WordWrap = false;
    bool Wysiwyg = false;
    bool StretchText = false;
    int Rotation = 0;
    bool IsBackground = false;
    bool HideZero = false;
    bool AutoWidth = false;

    bool operator==(const TObject_Data&) const = default;
};

// Every field to its default; pictureElement chooses the height (100, else 20).
// Alignment follows the application's direction at the moment of the call.
void InitElement(TObject_Data& record, bool pictureElement);

// Kind texts as the designer sets them and the readers of stored designs compare them.
namespace ElementKindText {
inline const QString Text = QStringLiteral("Text");
inline const QString Image = QStringLiteral("image");
inline const QString Footer = QStringLiteral("Footer");
inline const QString Logo = QStringLiteral("Logo");
inline const QString QRBarcode = QStringLiteral("QRBarcode");
inline const QString Barcode = QStringLiteral("Barcode");
inline const QString Background = QStringLiteral("Background");
} // namespace ElementKindText

// Fixed names of the design assets.
namespace AssetName {
inline const QString Logo = QStringLiteral("logo");
inline const QString FrontFooter = QStringLiteral("Footer_Page1");
inline const QString BackFooter = QStringLiteral("Footer_Page2");
inline const QString FrontBackground = QStringLiteral("Background1");
inline const QString BackBackground = QStringLiteral("Background2");
} // namespace AssetName

bool SameKind(const QString& kind, const QString& kindText);
bool IsPictureKind(const QString& kind);   // every kind but "Text"

// The hint text of an on-screen element: Name (or "Empty"), ":", the kind
// word, and for picture elements ":" and the barcode type or "None".
QString ElementHint(const TObject_Data& record);
// Splits a hint back into Name, Kind and (picture elements) BarcodeType.
// A text element's Kind becomes "Text"; a Name of "Empty" becomes empty.
void ReadElementHint(const QString& hint, bool pictureElement, TObject_Data& record);

} // namespace prismara
