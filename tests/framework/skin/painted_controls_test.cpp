/*
 * Checks bilingual captions on real widgets. Each test gives a control an Arabic and an English
 * text, flips its layout direction, and reads back the shown text, tool tip or label geometry. The
 * control's own direction selects the language, with no separate setting.
 */
#include "framework/skin/PaintedControls.h"
#include "framework/skin/SkinnedButtons.h"
#include "framework/skin/SkinnedPanels.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace prismara;

namespace {

TEST(CurvyPanel, CaptionSitsAtTheLeadingEdge)
{
    TMYCurvyPanelSmooth panel;
    panel.resize(300, 40);
    panel.setCaption_a(QStringLiteral("بطاقة"));
    panel.setCaption_e("Card");
    const int arabic = QFontMetrics(panel.Font_a()).horizontalAdvance(QStringLiteral("بطاقة"));
    const int english = QFontMetrics(panel.Font_e()).horizontalAdvance("Card");
    // The label is 40 pixels wider than its text, in whichever language is shown.
    EXPECT_EQ(panel.captionLabel()->geometry(), QRect(20, 1, english + 40, 35));
    panel.setLayoutDirection(Qt::RightToLeft);
    // Ends 10 pixels before the right edge.
    EXPECT_EQ(panel.captionLabel()->geometry(), QRect(300 - arabic - 50, 1, arabic + 40, 35));
    EXPECT_EQ(panel.captionLabel()->text(), QStringLiteral("بطاقة"));
    // An empty caption measures 20, not 0.
    EXPECT_EQ(TMYCurvyPanelSmooth::CaptionTextWidth(QString(), panel.font()), 20);
}

TEST(SkinnedButtons, BilingualCaptionsAndHotKeyHint)
{
    TsSpeedButtonMod button;
    button.setCaption_a(QStringLiteral("حفظ"));
    button.setCaption_e("Save");
    EXPECT_EQ(button.text(), "Save");
    // The 0x4000 bit adds Ctrl to the character code.
    button.setHotKey(0x4000 | 'S');
    EXPECT_EQ(button.toolTip(), "Ctrl+S");
    button.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(button.text(), QStringLiteral("حفظ"));
    EXPECT_EQ(button.toolTip(), ""); // the Arabic hint, even when empty

    TsButtonMod huge;
    EXPECT_EQ(huge.skinSection(), "BUTTON_HUGE");
}

TEST(SkinnedPanels, BlankCaptionKeepsTheDesign)
{
    TsPanelMod panel;
    panel.setCaption("Designed");
    // A single space counts as no Arabic caption, so the designed text stays.
    panel.setCaption_a(" ");
    panel.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(panel.caption(), "Designed");
}

} // namespace
