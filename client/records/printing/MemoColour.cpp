/*
 * Turns the text of a colour field into a memo's background. NamedMemoColour looks the name up in
 * a fixed table, and ApplyMemoColour uses it on views bound to one of the listed fields, reading
 * the text from the print context.
 */
#include "client/records/printing/MemoColour.h"

#include <array>

namespace prismara {

namespace {

struct NamedColour {
    const char* name;
    QRgb rgb;
};

// The sixteen basic colours and the four extra ones of the old colour table,
// as red, green, blue.
constexpr std::array<NamedColour, 22> kColours{{
    {"Black", qRgb(0, 0, 0)},           {"Maroon", qRgb(128, 0, 0)},        {"Green", qRgb(0, 128, 0)},
    {"Olive", qRgb(128, 128, 0)},       {"Navy", qRgb(0, 0, 128)},          {"Purple", qRgb(128, 0, 128)},
    {"Teal", qRgb(0, 128, 128)},        {"Gray", qRgb(128, 128, 128)},      {"Silver", qRgb(192, 192, 192)},
    {"Red", qRgb(255, 0, 0)},           {"Lime", qRgb(0, 255, 0)},          {"Yellow", qRgb(255, 255, 0)},
    {"Blue", qRgb(0, 0, 255)},          {"Fuchsia", qRgb(255, 0, 255)},     {"Aqua", qRgb(0, 255, 255)},
    {"White", qRgb(255, 255, 255)},     {"MoneyGreen", qRgb(192, 220, 192)}, {"SkyBlue", qRgb(166, 202, 240)},
    {"Cream", qRgb(255, 251, 240)},     {"MedGray", qRgb(160, 160, 164)},   {"LtGray", qRgb(192, 192, 192)},
    {"DkGray", qRgb(128, 128, 128)},
}};

} // namespace

std::optional<QColor> NamedMemoColour(const QString& name)
{
    // Spaces around the stored name and its case do not matter: " red " gives 255, 0, 0.
    const QString wanted = name.trimmed();
    // An invalid colour is still an answer, unlike the nullopt below for an unknown or empty name.
    if (wanted.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
        return QColor();
    for (const NamedColour& c : kColours)
        if (wanted.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QColor(c.rgb);
    return std::nullopt;
}

void ApplyMemoColour(report::TfrxView& view, const report::PrintContext& context, const QStringList& colorFields)
{
    if (view.kind() != report::ViewKind::Memo || view.DataField.isEmpty() || !colorFields.contains(view.DataField))
        return;
    // The test is on the optional, not the colour, so "None" is assigned too and takes away a fill
    // the design had.
    if (const auto colour = NamedMemoColour(context.fieldText(view.DataField)))
        view.Color = *colour;
}

} // namespace prismara
