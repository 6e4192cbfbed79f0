#pragma once

// The arithmetic behind the tool dialogs, kept apart from the widgets so the
// tests drive it directly.

#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <optional>

#include <QPointF>

namespace prismara::editor {

// A box's whole number: Arabic-Indic digits accepted, anything that is not
// a whole number gives 0; then limited to lo..hi.
int BoxWholeNumber(const QString& text, int lo, int hi);
// A decimal in the C locale ("1.5"), Arabic-Indic digits and the Arabic
// decimal separator accepted; nothing when the text is not a number.
std::optional<double> BoxDecimal(const QString& text);

// Contrast, brightness and gamma from the bar positions (x 1/100), in this
// order, on a copy of start.
QImage ContrastPreview(const QImage& start, int contrast, int brightness, int gamma);

// The resize dialog's values. Every change keeps the others consistent; a
// change that cannot be computed (a source side of 0, a ratio of 0) leaves
// the values as they were and returns false.
struct ResizeValues {
    int sourceWidth = 0, sourceHeight = 0;
    int width = 0, height = 0;
    int widthPercent = 100, heightPercent = 100;
    double ratio = 1.0;
    bool keepAspect = true;
    bool synchron = true;

    static std::optional<ResizeValues> ForSource(QSize source);
    bool SetWidth(int value);
    bool SetHeight(int value);
    bool SetWidthPercent(int value);
    bool SetHeightPercent(int value);
    bool SetRatio(double value);
    // The size to make, when it is a picture the editor may hold.
    std::optional<QSize> Target() const;

private:
    void PercentsFromSize();
    void SizeFromPercents();
};

// The selection dialog's starting origin and size for a picture.
QRect DefaultSelection(QSize picture);

// The skew dialog's result: the source drawn through the projective map of
// its corners onto quad (top-left, top-right, bottom-right, bottom-left),
// on a transparent canvas just large enough for the quadrilateral.
// Returns a null picture when the corners do not make a usable map.
QImage SkewPicture(const QImage& source, const std::array<QPointF, 4>& quad);

} // namespace prismara::editor
