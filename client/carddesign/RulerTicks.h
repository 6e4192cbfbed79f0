#pragma once
// Where a ruler draws its ticks and labels along one edge: every 2 units a
// short tick, every 10 a longer one (labelled in millimetres only), every
// 50 and 100 longer ones with labels (100 in bold).
#include <QString>

#include <functional>
#include <vector>

namespace prismara {

enum class RulerUnit { Pixels = 1, Millimetres = 2 };
enum class TickLabelStyle { None, Regular, Bold, Italic };

struct RulerTick {
    int position = 0;      // pixel along the edge, as passed in
    int value = 0;         // pixels or millimetres
    int length = 0;        // 5, 8, 12 or 15 pixels
    TickLabelStyle label = TickLabelStyle::None;
    bool operator==(const RulerTick&) const = default;
};

// Ticks for the positions first..last (inclusive); valueAt gives each
// position's value. In millimetres only the first position of each value
// counts. A position can give both the short tick and a longer one.
std::vector<RulerTick> RulerTicks(int first, int last, RulerUnit unit, const std::function<int(int)>& valueAt);

} // namespace prismara
