/*
 * Walks an edge pixel by pixel and turns each position's value into ticks, skipping repeated
 * millimetre values.
 */
#include "client/carddesign/RulerTicks.h"

namespace prismara {

std::vector<RulerTick> RulerTicks(int first, int last, RulerUnit unit, const std::function<int(int)>& valueAt)
{
    std::vector<RulerTick> ticks;
    bool havePrevious = false;
    int previous = 0;
    for (int p = first; p <= last; ++p) {
        const int v = valueAt(p);
        // Looks back one position only, so valueAt must rise or fall steadily.
        if (unit == RulerUnit::Millimetres && havePrevious && v == previous)
            continue;
        havePrevious = true;
        previous = v;
        // Value 50 gets this 5-pixel tick and a 12-pixel one; 0 gets this one alone.
        if (v % 2 == 0)
            ticks.push_back({p, v, 5, TickLabelStyle::None});
        if (v == 0)
            continue;
        if (v % 100 == 0)
            ticks.push_back({p, v, 15, TickLabelStyle::Bold});
        else if (v % 50 == 0)
            ticks.push_back({p, v, 12, TickLabelStyle::Regular});
        else if (v % 10 == 0)
            ticks.push_back({p, v, 8, unit == RulerUnit::Millimetres ? TickLabelStyle::Italic : TickLabelStyle::None});
    }
    return ticks;
}

} // namespace prismara
