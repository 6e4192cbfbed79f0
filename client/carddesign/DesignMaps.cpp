/*
 * Stateless switch tables between the numbers an element record holds and the enums of the report
 * views, plus the normalising of barcode type names. Alignments survive a round trip, while a
 * double frame comes back as a solid one.
 */
#include "client/carddesign/DesignMaps.h"
#include "client/carddesign/CardElement.h"

namespace prismara {

using report::FrameStyle;
using report::ViewAlign;

ViewAlign AlignToReport(int align)
{
    switch (align) {
    case AlignBottom: return ViewAlign::Bottom;
    case AlignLeft: return ViewAlign::Left;
    case AlignRight: return ViewAlign::Right;
    case AlignClient: return ViewAlign::Client;
    default: return ViewAlign::None;
    }
}

int AlignFromReport(ViewAlign align)
{
    switch (align) {
    case ViewAlign::Left: return AlignLeft;
    case ViewAlign::Right: return AlignRight;
    case ViewAlign::Bottom: return AlignBottom;
    case ViewAlign::Client: return AlignClient;
    default: return AlignNone;
    }
}

std::optional<FrameStyle> PenStyleToFrameStyle(int penStyle)
{
    switch (penStyle) {
    case PenSolid: return FrameStyle::Solid;
    case PenDash: return FrameStyle::Dash;
    case PenDot: return FrameStyle::Dot;
    case PenDashDot: return FrameStyle::DashDot;
    case PenDashDotDot: return FrameStyle::DashDotDot;
    default: return std::nullopt;
    }
}

int FrameStyleToPenStyle(FrameStyle style)
{
    switch (style) {
    case FrameStyle::Dash: return PenDash;
    case FrameStyle::Dot: return PenDot;
    case FrameStyle::DashDot: return PenDashDot;
    case FrameStyle::DashDotDot: return PenDashDotDot;
    case FrameStyle::Solid:
    case FrameStyle::Double: return PenSolid;
    }
    // Reached only by a value outside the enumerators; with no default label above, a compiler can
    // warn when a style is added to the enum.
    return PenSolid;
}

QString StoredBarcodeTypeName(const QString& name)
{
    // Going to the number and back settles the spelling; a number without a name falls back to
    // type 0.
    const QString canonical = BarcodeTypeName(BarcodeTypeFromName(name));
    return canonical.isEmpty() ? BarcodeTypeName(0) : canonical;
}

} // namespace prismara
