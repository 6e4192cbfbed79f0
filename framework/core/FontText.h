#pragma once
#include <QFont>
#include <QString>

namespace prismara {

// A font as settings keep it: face name, character set number, size in
// points, colour (32-bit 0x00BBGGRR value, negative for system colours) and
// the four style flags. Defaults are those of a new font of the original
// class library ("Tahoma", 8 points, default charset, window-text colour).
struct FontSpec {
    static constexpr int kDefaultCharset = 1;
    static constexpr qint32 kWindowTextColor = qint32(0xFF000008u);

    QString name = QStringLiteral("Tahoma");
    int charset = kDefaultCharset;
    int size = 8;
    qint32 color = kWindowTextColor;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const FontSpec&) const = default;

    // Colour and charset have no place in QFont; they stay with the caller.
    QFont toQFont() const;
    static FontSpec fromQFont(const QFont& font, qint32 color = kWindowTextColor, int charset = kDefaultCharset);
};

// "Name,Charset,Size,Color,B,I,U,S" with the flags as "T" or "F".
QString FontToText(const FontSpec& font);
// Reads that form into a new default font. Blank text gives the default;
// the first field that is not a strict integer ends the reading, keeping
// what was read so far; a flag is set exactly when its field is "T".
FontSpec TextToFont(const QString& text);

} // namespace prismara
