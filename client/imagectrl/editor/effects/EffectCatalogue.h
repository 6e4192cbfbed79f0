#pragma once

// The filter gallery's list of effects: names, parameter bars and the
// routine each number runs.

#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <vector>

class QRandomGenerator;

namespace prismara::editor {

struct EffectParameter {
    int min = 0, max = 0, start = 0;
    const char* english = "";
    const char* arabic = "";
    // A bar whose range and start are all 0 is hidden.
    bool used() const { return min != 0 || max != 0 || start != 0; }
};

struct EffectInfo {
    int number = 0; // 1..26
    QString name;
    std::array<EffectParameter, 3> parameters;
};

constexpr int kEffectCount = 26;

// The 26 effects in gallery order; "Scroll" takes its ranges from the size
// of the picture the gallery opened with.
std::vector<EffectInfo> EffectList(QSize pictureSize);

// Runs effect number (1..26) with the bar positions; other numbers do
// nothing.
void RunEffect(int number, QImage& image, const std::array<int, 3>& values, QRandomGenerator& random);

} // namespace prismara::editor
