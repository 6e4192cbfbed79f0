/*
 * Describes the gallery's effects and starts them by number. EffectList gives each effect a name
 * and three parameter slots with range, start value and two captions; RunEffect takes the chosen
 * number with three values and calls the matching routine, which changes the image in place. The
 * two are tied only by the number and by the order of the slots, so an effect added, moved or
 * given another parameter has to be changed in both.
 */
#include "client/imagectrl/editor/effects/EffectCatalogue.h"

#include "client/imagectrl/editor/effects/Effects.h"

#include <algorithm>

namespace prismara::editor {

std::vector<EffectInfo> EffectList(QSize size)
{
    // The last valid column and row: a 640 x 480 picture gives 639 and 479. An empty or one-pixel
    // side gives 0, which makes that Scroll bar all zero and therefore hidden.
    const int lastColumn = std::max(size.width() - 1, 0), lastRow = std::max(size.height() - 1, 0);
    using P = EffectParameter;
    // All defaults, so used() is false and the bar stays hidden; it fills the slots an effect does
    // not need.
    const P none;
    // Numbers run on from 1, each one above its index in the vector, and the header's kEffectCount
    // has to match the length.
    return {
        {1, QStringLiteral("Add Mono Noise"), {P{0, 1000, 128, "Range", "المدى"}, none, none}},
        {2, QStringLiteral("Add Color Noise"), {P{0, 1000, 128, "Range", "المدى"}, none, none}},
        {3, QStringLiteral("Gaussian Blur"), {P{0, 20, 0, "Extra passes", "تمريرات إضافية"}, none, none}},
        {4, QStringLiteral("SplitBlur"), {P{0, 30, 0, "Distance", "المسافة"}, none, none}},
        {5, QStringLiteral("Posterize"), {P{1, 255, 128, "Step", "الخطوة"}, none, none}},
        {6, QStringLiteral("Solarize"), {P{0, 255, 128, "Threshold", "العتبة"}, none, none}},
        {7, QStringLiteral("Mosaic"), {P{0, 255, 10, "Block", "حجم المربع"}, none, none}},
        {8, QStringLiteral("Twist"), {P{1, 255, 50, "Amount", "المقدار"}, none, none}},
        {9, QStringLiteral("FishEye"), {P{1, 50, 10, "Amount", "المقدار"}, none, none}},
        {10, QStringLiteral("WaveH"), {P{1, 50, 25, "Amplitude", "السعة"}, P{1, 50, 1, "Period", "الدورة"}, P{0, 2, 0, "Kind", "النوع"}}},
        {11, QStringLiteral("Add Border"), {P{0, 4096, 512, "Width", "العرض"}, P{0, 4096, 512, "Height", "الارتفاع"}, none}},
        {12, QStringLiteral("Emboss"), {none, none, none}},
        {13, QStringLiteral("Dither BW"), {none, none, none}},
        {14, QStringLiteral("Scroll"), {P{0, lastColumn, 0, "Across", "أفقيا"}, P{0, lastRow, 0, "Down", "عموديا"}, none}},
        {15, QStringLiteral("Gradient"), {P{0, 255, 0, "Start", "البداية"}, P{0, 255, 255, "End", "النهاية"}, P{0, 3, 0, "Kind", "النوع"}}},
        {16, QStringLiteral("Average"), {none, none, none}},
        {17, QStringLiteral("Median"), {none, none, none}},
        {18, QStringLiteral("Wave2"), {P{1, 50, 25, "Amplitude", "السعة"}, P{1, 50, 1, "Wavelength", "طول الموجة"}, P{0, 2, 0, "Kind", "النوع"}}},
        {19, QStringLiteral("GreyScaleErosion"), {none, none, none}},
        {20, QStringLiteral("GreyScaleDilation"), {none, none, none}},
        {21, QStringLiteral("GreyScaleOpening"), {none, none, none}},
        {22, QStringLiteral("GreyScaleClosing"), {none, none, none}},
        {23, QStringLiteral("ItAndMiss"), {none, none, none}},
        {24, QStringLiteral("Kuwahara"), {none, none, none}},
        {25, QStringLiteral("Outline"), {none, none, none}},
        {26, QStringLiteral("Tile"), {P{1, 16, 2, "Tiles per side", "عدد البلاطات"}, none, none}},
    };
}

// Each case passes on only the values its routine takes; the rest of v is ignored. Number 3 with
// {2, 0, 0} runs GaussianBlur with two extra passes, three in all. Values are not held to the
// ranges of EffectList here, so the routines meet whatever the caller sends. The random source is
// used by the two noise effects alone.
void RunEffect(int number, QImage& image, const std::array<int, 3>& v, QRandomGenerator& random)
{
    switch (number) {
    case 1: AddMonoNoise(image, v[0], random); break;
    case 2: AddColorNoise(image, v[0], random); break;
    case 3: GaussianBlur(image, v[0]); break;
    case 4: SplitBlur(image, v[0]); break;
    case 5: Posterize(image, v[0]); break;
    case 6: Solarize(image, v[0]); break;
    case 7: Mosaic(image, v[0]); break;
    case 8: Twist(image, v[0]); break;
    case 9: FishEye(image, v[0]); break;
    case 10: WaveH(image, v[0], v[1], v[2]); break;
    case 11: AddBorder(image, v[0], v[1]); break;
    case 12: Emboss(image); break;
    case 13: DitherBW(image); break;
    case 14: ScrollPicture(image, v[0], v[1]); break;
    case 15: Gradient(image, v[0], v[1], v[2]); break;
    case 16: AverageBlur(image); break;
    case 17: Median(image); break;
    case 18: Wave2(image, v[0], v[1], v[2]); break;
    case 19: GreyScaleErosion(image); break;
    case 20: GreyScaleDilation(image); break;
    case 21: GreyScaleOpening(image); break;
    case 22: GreyScaleClosing(image); break;
    case 23: ItAndMiss(image); break;
    case 24: Kuwahara(image); break;
    case 25: Outline(image); break;
    case 26: Tile(image, v[0]); break;
    default: break;
    }
}

} // namespace prismara::editor
