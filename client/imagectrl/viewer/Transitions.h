#pragma once

// The slide show's transitions as pure functions of time: given the view
// before, the view after and the time since the transition began, the frame
// to show. The viewer asks for a frame at each tick and never waits, so the
// window stays alive however long the settings make a transition.

#include "client/imagectrl/viewer/SlideShow.h"

#include <QColor>
#include <QImage>

#include <vector>

namespace prismara {

struct TransitionSettings {
    TzsiSlideShowEffects effect = se_Blend;
    bool onShow = false;           // the showing half
    bool onHide = false;           // the hiding half
    unsigned timeOnShow = 500;     // blend: its step count; lines: microseconds a line; sweeps: milliseconds
    unsigned timeOnHide = 300;
    QColor background = QColor(0x80, 0x80, 0x80);

    bool runs() const { return onShow || onHide; }
};

// Every blend step's alpha, 1 upwards: step (2400 - t) div t + 1, t the
// showing time (0 counts as 1).
std::vector<int> BlendAlphas(unsigned timeOnShow);
// Microseconds one blend step stays on screen.
inline constexpr qint64 kBlendStepUs = 10000;

// How long the whole transition takes for a view of that height (the line
// effects go a line at a time), in microseconds; 0 when nothing runs.
qint64 TransitionLengthUs(const TransitionSettings& settings, int viewHeight, int viewWidth);

// The frame elapsedUs into the transition from `from` to `to` (both the
// control's size). At or past the length it is `to`.
QImage TransitionFrame(const TransitionSettings& settings, const QImage& from, const QImage& to, qint64 elapsedUs);

} // namespace prismara
