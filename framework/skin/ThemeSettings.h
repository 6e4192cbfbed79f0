#pragma once
#include "framework/core/FontText.h"
#include "framework/skin/WinColor.h"

#include <QFont>
#include <QString>

namespace prismara {

// Section of the client's INI file that holds the theme.
inline constexpr const char* kThemeSection = "MainTheme";
// The button font the theme starts with. Its charset and colour are symbols,
// not numbers, so only the face name applies (the rest keeps a new font's
// defaults); kept as it always was so stored files read the same.
inline constexpr const char* kDefaultButtonFontText = "Tahoma,ARABIC_CHARSET,8,clBlue,T,F,F";
inline constexpr const char* kDefaultSkinName = "Air (internal)";

// The theme fields of the client's setup record. The client session fills
// them from the shared Settings rows at login and writes them to the INI.
struct TSetupDataRec {
    TColor Maincolor = 0xFBF0E6;      // panels
    TColor Tocolor = 0xFBF0E6;        // gradient end of bilingual panels
    TColor FromColor = 0xFBF0E6;      // gradient start of bilingual panels
    TColor buttonColors = 0xF0FBFF;   // back colour of colour buttons
    TColor Hovercolor = 0xF0FBFF;     // hover colour of colour buttons
    TColor MenuBackground = 0xFBF0E6; // forms and scroll boxes
    qint32 CornerRadius = 22;         // kept with the theme only
    qint32 Rounding = 8;              // kept with the theme only
    bool Transparent = true;          // bilingual speed buttons
    bool Flat = true;                 // bilingual speed buttons
    FontSpec fontbutton = TextToFont(QString::fromLatin1(kDefaultButtonFontText));
    int Style = 20;                   // derived from MSStyleName on every read
    QString MSStyleName = QStringLiteral("Windows 10");
    qint32 MSStylei = 2;              // position in the options dialog's list
    bool UseglassButton = false;      // large skinned buttons on replacement
    QString BorderSkinName = QString::fromLatin1(kDefaultSkinName);

    // The button font as a widget font, and its colour.
    QFont buttonFont() const { return fontbutton.toQFont(); }
    QColor buttonFontColor() const { return ColorFromWin(fontbutton.color); }
};

// The one setup record of the program (main thread only).
extern TSetupDataRec SetupData;

// Reads section MainTheme into SetupData. A missing key gives its default;
// a value that does not convert also gives its default and leaves one log
// line naming the key, so a damaged INI never keeps a form from opening.
void ReadThemeSettings();
// Writes every theme key (not the derived style number). Throws IniError
// when the INI file cannot be written.
void WriteThemeSettings();

// The style number (0..26) of a visual style name, compared without regard
// to case. An empty or unknown name takes the name at `index` in the options
// dialog's list (StyleNamesOfOptionsDialog), and failing that "Windows 10".
int MSStyleFromName(const QString& name, int index);
// The 16 names the options dialog offers, in its order.
const QStringList& StyleNamesOfOptionsDialog();

} // namespace prismara
