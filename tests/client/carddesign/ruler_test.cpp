// Screen rulers: the pixel-to-millimetre scale and the tick rule.
#include "client/carddesign/PixelMMConverter.h"
#include "client/carddesign/ScreenRuler.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace prismara::testing {
namespace {

class Ruler : public ::testing::Test {
protected:
    void SetUp() override { SetAppFolderForTesting(dir_.path()); }
    void TearDown() override
    {
        TPixelMMConverter::SetPixelsPerMM(96 / 25.4, 96 / 25.4);
        SetAppFolderForTesting(QString());
    }
    QTemporaryDir dir_;
};

TEST_F(Ruler, PixelsToMillimetresTruncate)
{
    struct Case { double pixelsPerMm; int pixels; int mm; };
    const double display = 1920.0 / 508.0;   // 3.779... pixels per millimetre
    for (const Case& c : {Case{display, 377, 99}, Case{display, 378, 100}, Case{display, 0, 0}, Case{display, 3, 0},
                          Case{display, 4, 1}, Case{display, -4, -1}, Case{4.0, 40, 10}, Case{2.5, 9, 3}}) {
        TPixelMMConverter::SetPixelsPerMM(c.pixelsPerMm, c.pixelsPerMm);
        EXPECT_EQ(TPixelMMConverter::PixelsToMMHorz(c.pixels), c.mm) << c.pixelsPerMm << ' ' << c.pixels;
        EXPECT_EQ(TPixelMMConverter::PixelsToMMVert(c.pixels), c.mm);
    }
    // A screen that reports no size never gives a zero scale.
    TPixelMMConverter::SetPixelsPerMM(0, 0);
    EXPECT_GT(TPixelMMConverter::PixelsPerMMHorz(), 0);
    TPixelMMConverter::GetPixelsPerMM(nullptr);
    EXPECT_GT(TPixelMMConverter::PixelsPerMMHorz(), 0);
    EXPECT_GT(TPixelMMConverter::PixelsPerMMVert(), 0);
}

TEST_F(Ruler, TickRuleByUnit)
{
    struct Case { RulerUnit unit; int value; std::vector<std::pair<int, TickLabelStyle>> ticks; };
    using S = TickLabelStyle;
    const Case cases[] = {
        {RulerUnit::Millimetres, 0, {{5, S::None}}},
        {RulerUnit::Millimetres, 1, {}},
        {RulerUnit::Millimetres, 2, {{5, S::None}}},
        {RulerUnit::Millimetres, 10, {{5, S::None}, {8, S::Italic}}},
        {RulerUnit::Millimetres, 50, {{5, S::None}, {12, S::Regular}}},
        {RulerUnit::Millimetres, 100, {{5, S::None}, {15, S::Bold}}},
        {RulerUnit::Pixels, 10, {{5, S::None}, {8, S::None}}},
        {RulerUnit::Pixels, 30, {{5, S::None}, {8, S::None}}},
        {RulerUnit::Pixels, 150, {{5, S::None}, {12, S::Regular}}},
        {RulerUnit::Pixels, 200, {{5, S::None}, {15, S::Bold}}},
        {RulerUnit::Pixels, 7, {}},
    };
    for (const Case& c : cases) {
        const auto ticks = RulerTicks(0, 0, c.unit, [&](int) { return c.value; });
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.value;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_EQ(ticks[i].length, c.ticks[i].first) << c.value;
            EXPECT_EQ(ticks[i].label, c.ticks[i].second) << c.value;
        }
    }
    // In millimetres only the first pixel of each value counts.
    TPixelMMConverter::SetPixelsPerMM(4, 4);
    const auto mm = RulerTicks(0, 40, RulerUnit::Millimetres, [](int p) { return TPixelMMConverter::PixelsToMMHorz(p); });
    std::vector<int> positions;
    for (const RulerTick& t : mm)
        positions.push_back(t.position);
    EXPECT_EQ(positions, (std::vector<int>{0, 8, 16, 24, 32, 40, 40}));   // 0, 2, 4 ... 10 mm, and 10's long tick
}

TEST_F(Ruler, SettingsAndEmbeddedRulers)
{
    // No tick side stored: the top edge.
    TScreenRulerMainForm plain;
    EXPECT_EQ(plain.tickSides(), SideTop);
    EXPECT_EQ(plain.transparencyPercent(), 30);
    EXPECT_EQ(TScreenRulerMainForm::BlendValue(30), 179);
    EXPECT_EQ(TScreenRulerMainForm::BlendValue(60), 102);
    EXPECT_EQ(TScreenRulerMainForm::BlendValue(0), 255);

    plain.setGeometry(40, 50, 300, 60);
    plain.SetTickSides(SideBottom | SideLeft);
    plain.SetRulerUnit(2);
    plain.SetRulerShape(1);
    plain.SetTransparencyPercent(20);
    plain.SaveRulerSettings();
    EXPECT_EQ(ReadIniSetting(QStringLiteral("Options"), QStringLiteral("Unit"), 0).toInt(), 2);
    EXPECT_EQ(ReadIniSetting(QStringLiteral("Options"), QStringLiteral("TickerBottom"), QString()).toString(),
              QStringLiteral("True"));

    TScreenRulerMainForm reloaded;
    EXPECT_EQ(reloaded.tickSides(), SideBottom | SideLeft);
    EXPECT_EQ(reloaded.rulerUnit(), RulerUnit::Millimetres);
    EXPECT_EQ(reloaded.rulerShape(), RulerShape::LShaped);
    EXPECT_EQ(reloaded.geometry(), QRect(40, 50, 300, 60));

    // The designer's rulers keep their panel's shape and place.
    QWidget panel;
    panel.resize(200, 30);
    TScreenRulerMainForm embedded(&panel, true);
    EXPECT_EQ(embedded.rulerShape(), RulerShape::Standard);
    EXPECT_NE(embedded.geometry(), QRect(40, 50, 300, 60));
}

TEST_F(Ruler, MillimetreRulerDrawsLabelledTicks)
{
    TPixelMMConverter::SetPixelsPerMM(4, 4);
    QWidget panel;
    TScreenRulerMainForm ruler(&panel, true);
    ruler.setGeometry(0, 0, 450, 30);
    ruler.SetTickSides(SideBottom);
    ruler.SetRulerUnit(2);
    const auto ticks = ruler.horizontalTicks();
    const auto find = [&](int value, int length) {
        return std::any_of(ticks.begin(), ticks.end(), [&](const RulerTick& t) { return t.value == value && t.length == length; });
    };
    EXPECT_TRUE(find(10, 8));
    EXPECT_TRUE(find(50, 12));
    EXPECT_TRUE(find(100, 15));
    EXPECT_FALSE(find(1, 5));

    // Drawn: the bottom edge carries tick ink, the top edge none.
    const QImage image = ruler.grab().toImage();
    int bottomInk = 0, topInk = 0;
    for (int x = 0; x < image.width(); ++x) {
        bottomInk += image.pixelColor(x, 29) == QColor(Qt::black);
        topInk += image.pixelColor(x, 0) == QColor(Qt::black);
    }
    EXPECT_GT(bottomInk, 50);
    EXPECT_EQ(topInk, 0);
}

} // namespace
} // namespace prismara::testing
