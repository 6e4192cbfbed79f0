// The slide show's transitions: each frame is a function of the time since
// the transition began, so the cases read frames at chosen times. The
// viewer paints those frames, and its right-click menu opens as the mouse
// rules say.
#include "client/imagectrl/viewer/FormEditImage.h"
#include "client/imagectrl/viewer/Transitions.h"
#include "client/imagectrl/viewer/ZSImage.h"
#include "framework/core/TempFolder.h"
#include "framework/ui/Headless.h"
#include "tests/support/AppFolderFixture.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace prismara;

namespace {

const QColor kFrom(200, 0, 0);
const QColor kTo(0, 0, 200);
const QColor kBackground(0x80, 0x80, 0x80);

QImage filled(QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// One letter a pixel: F the old view, T the new one, B the background.
char Letter(QRgb pixel)
{
    const QColor c = QColor::fromRgb(pixel);
    if (c == kFrom)
        return 'F';
    if (c == kTo)
        return 'T';
    if (c == kBackground)
        return 'B';
    return '?';
}

// The letters along the line the effect works across: down the first
// column for rows, along the first row for columns.
std::string Across(const QImage& frame, bool rows)
{
    std::string out;
    const int n = rows ? frame.height() : frame.width();
    for (int i = 0; i < n; ++i)
        out += Letter(rows ? frame.pixel(0, i) : frame.pixel(i, 0));
    return out;
}

// A 10 x 10 frame as ten rows of letters.
std::string Grid(const QImage& frame)
{
    std::string out;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x)
            out += Letter(frame.pixel(x, y));
        out += '/';
    }
    return out;
}

TransitionSettings Settings(TzsiSlideShowEffects effect, bool hide, bool show, unsigned timeHide, unsigned timeShow)
{
    TransitionSettings s;
    s.effect = effect;
    s.onHide = hide;
    s.onShow = show;
    s.timeOnHide = timeHide;
    s.timeOnShow = timeShow;
    s.background = kBackground;
    return s;
}

} // namespace

TEST(Transitions, BlendStepsFollowTheShowingTime)
{
    struct Case {
        unsigned time;
        size_t steps;
        int second;
        int last;
    };
    const Case cases[] = {
        {500, 64, 5, 253},     // step (2400 - 500) div 500 + 1 = 4
        {2400, 255, 2, 255},   // step 1
        {1200, 128, 3, 255},   // step 2
        {0, 1, -1, 1},         // 0 counts as 1: one step of 2400
        {3000, 255, 2, 255},   // kept as 2400
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const std::vector<int> alphas = BlendAlphas(c.time);
        ASSERT_EQ(alphas.size(), c.steps);
        EXPECT_EQ(alphas.front(), 1);
        if (c.second > 0)
            EXPECT_EQ(alphas[1], c.second);
        EXPECT_EQ(alphas.back(), c.last);
    }

    const TransitionSettings s = Settings(se_Blend, false, true, 0, 500);
    const QImage from = filled({4, 4}, kFrom), to = filled({4, 4}, kTo);
    EXPECT_EQ(TransitionLengthUs(s, 4, 4), 64 * kBlendStepUs);
    // Step 10 blends alpha 41 of the new picture over the old one.
    const QColor mid = QColor::fromRgb(TransitionFrame(s, from, to, 10 * kBlendStepUs + 1).pixel(1, 1));
    EXPECT_NEAR(mid.blue(), 200 * 41 / 255, 2);
    EXPECT_NEAR(mid.red(), 200 - 200 * 41 / 255, 2);
    EXPECT_EQ(Letter(TransitionFrame(s, from, to, TransitionLengthUs(s, 4, 4)).pixel(1, 1)), 'T');
}

TEST(Transitions, LinesGoFromTheEdgesAndTheMiddleALineAtATime)
{
    struct Case {
        const char* what;
        TzsiSlideShowEffects effect;
        bool hide, show;
        qint64 elapsedUs;
        const char* expected;  // down the rows, or along the columns
    };
    // Five lines: three pairs. Hiding takes 100 us a line pair, showing 200.
    const Case cases[] = {
        {"both, start", se_MiddleToTopBottom, true, true, 0, "FFFFF"},
        {"both, one pair cleared", se_MiddleToTopBottom, true, true, 100, "BFFFB"},
        {"both, two pairs cleared", se_MiddleToTopBottom, true, true, 250, "BBFBB"},
        {"both, cleared", se_MiddleToTopBottom, true, true, 300, "BBBBB"},
        {"both, the middle shown", se_MiddleToTopBottom, true, true, 500, "BBTBB"},
        {"both, two pairs shown", se_MiddleToTopBottom, true, true, 700, "BTTTB"},
        {"both, done", se_MiddleToTopBottom, true, true, 900, "TTTTT"},
        {"hiding only: the new picture from the edges", se_MiddleToTopBottom, true, false, 100, "TFFFT"},
        {"hiding only, done", se_MiddleToTopBottom, true, false, 300, "TTTTT"},
        {"showing only: the new picture from the middle", se_MiddleToTopBottom, false, true, 200, "FFTFF"},
        {"showing only, two pairs", se_MiddleToTopBottom, false, true, 400, "FTTTF"},
        {"columns, both, one pair cleared", se_MiddleToLeftRight, true, true, 100, "BFFFB"},
        {"columns, showing only", se_MiddleToLeftRight, false, true, 200, "FFTFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TransitionSettings s = Settings(c.effect, c.hide, c.show, 100, 200);
        const QImage from = filled({5, 5}, kFrom), to = filled({5, 5}, kTo);
        EXPECT_EQ(Across(TransitionFrame(s, from, to, c.elapsedUs), c.effect == se_MiddleToTopBottom), c.expected);
    }
    // Four lines: two pairs, the middle pair first.
    const TransitionSettings s = Settings(se_MiddleToTopBottom, false, true, 0, 10);
    EXPECT_EQ(Across(TransitionFrame(s, filled({4, 4}, kFrom), filled({4, 4}, kTo), 10), true), "FTTF");
    EXPECT_EQ(TransitionLengthUs(s, 4, 4), 20);
    // No time a line: the whole effect is done at once.
    EXPECT_EQ(TransitionLengthUs(Settings(se_MiddleToTopBottom, true, true, 0, 0), 5, 5), 0);
}

TEST(Transitions, SweepsRollOrSlideInTheirDirection)
{
    // 10 x 10 views; hiding and showing take 100 ms each.
    struct Case {
        const char* what;
        TzsiSlideShowEffects effect;
        bool hide, show;
        qint64 elapsedMs;
        std::string expected;
    };
    const std::string T5F5 = "TTTTTFFFFF/", F5T5 = "FFFFFTTTTT/", T10 = "TTTTTTTTTT/", F10 = "FFFFFFFFFF/";
    const std::string B10 = "BBBBBBBBBB/", F5B5 = "FFFFFBBBBB/", B5F5 = "BBBBBFFFFF/";
    const auto rows = [](std::initializer_list<std::pair<int, std::string>> parts) {
        std::string out;
        for (const auto& [n, row] : parts)
            for (int i = 0; i < n; ++i)
                out += row;
        return out;
    };
    const std::string centre = "FFFFFFFFFF/FFFFFFFFFF/FFTTTTTFFF/";
    const Case cases[] = {
        {"left: in from the left edge", se_aw_Left, false, true, 50, rows({{10, T5F5}})},
        {"right: in from the right edge", se_aw_Right, false, true, 50, rows({{10, F5T5}})},
        {"top: down from the top", se_aw_Top, false, true, 50, rows({{5, T10}, {5, F10}})},
        {"bottom: up from the bottom", se_aw_Bottom, false, true, 50, rows({{5, F10}, {5, T10}})},
        {"top left: a growing corner", se_aw_TopLeft, false, true, 50, rows({{5, T5F5}, {5, F10}})},
        {"bottom right: a growing corner", se_aw_BottomRight, false, true, 50, rows({{5, F10}, {5, F5T5}})},
        {"centre: from the middle out", se_aw_Center, false, true, 50,
         centre + rows({{4, "FFTTTTTFFF/"}}) + rows({{3, F10}})},
        {"left, hiding: the left part goes first", se_aw_Left, true, false, 50, rows({{10, B5F5}})},
        {"right, hiding: the right part goes first", se_aw_Right, true, false, 50, rows({{10, F5B5}})},
        {"hiding, then showing over the empty view", se_aw_Left, true, true, 150, rows({{10, "TTTTTBBBBB/"}})},
        {"hiding done: empty", se_aw_Left, true, true, 100, rows({{10, B10}})},
        {"done", se_aw_Left, true, true, 200, rows({{10, T10}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TransitionSettings s = Settings(c.effect, c.hide, c.show, 100, 100);
        const QImage frame = TransitionFrame(s, filled({10, 10}, kFrom), filled({10, 10}, kTo), c.elapsedMs * 1000);
        EXPECT_EQ(Grid(frame), c.expected);
    }

    // A slide carries the picture with its edge: half way in from the left,
    // the left half of the view shows the picture's right half.
    QImage stripes(10, 10, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            stripes.setPixel(x, y, qRgb(x * 20, 0, 0));
    const QImage in = TransitionFrame(Settings(se_aw_LeftSlide, false, true, 0, 100), filled({10, 10}, kTo), stripes,
                                      50000);
    EXPECT_EQ(qRed(in.pixel(0, 3)), 5 * 20);
    EXPECT_EQ(qRed(in.pixel(4, 3)), 9 * 20);
    EXPECT_EQ(Letter(in.pixel(5, 3)), 'T');
    // Sliding out to the right, the picture's left half is at the right.
    const QImage out = TransitionFrame(Settings(se_aw_LeftSlide, true, false, 100, 0), stripes, filled({10, 10}, kTo),
                                       50000);
    EXPECT_EQ(Letter(out.pixel(4, 3)), 'B');
    EXPECT_EQ(qRed(out.pixel(5, 3)), 0);
    EXPECT_EQ(qRed(out.pixel(9, 3)), 4 * 20);
}

TEST(ZSImage, ATransitionPaintsItsFramesOverTheNewPictureAlreadyInPlace)
{
    QTemporaryDir dir;
    QImage red(60, 40, QImage::Format_RGB32), blue(60, 40, QImage::Format_RGB32);
    red.fill(kFrom);
    blue.fill(kTo);
    ASSERT_TRUE(red.save(dir.filePath("a.png")));
    ASSERT_TRUE(blue.save(dir.filePath("b.png")));

    TZSImage viewer;
    viewer.resize(80, 50);
    viewer.show();
    viewer.SlideShow().Add(dir.filePath("a.png"));
    viewer.SlideShow().Add(dir.filePath("b.png"));
    ASSERT_TRUE(viewer.ShowPicture(0, 1, 1));
    EXPECT_FALSE(viewer.TransitionRunning());  // no effect half on

    viewer.SlideShow().Effect = se_MiddleToLeftRight;
    viewer.SlideShow().EffectOnShow = true;
    viewer.SlideShow().SetEffectTimeOnShow(100);
    qint64 now = 0;
    viewer.SetTransitionClock([&now] { return now; });
    const QImage before = viewer.ViewImage();
    ASSERT_TRUE(viewer.ShowPicture(1, 1, 1));
    ASSERT_TRUE(viewer.TransitionRunning());
    // The picture is the new one at once; only the painting lags.
    EXPECT_EQ(viewer.Picture().pixelColor(0, 0), kTo);
    const QImage after = viewer.ViewImage();
    TransitionSettings s = Settings(se_MiddleToLeftRight, false, true, 300, 100);
    for (qint64 t : {qint64(0), qint64(1000), qint64(3000)}) {
        SCOPED_TRACE(t);
        now = t;
        const QImage painted = viewer.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(painted, TransitionFrame(s, before, after, t).convertToFormat(QImage::Format_RGB32));
    }
    // Past its length the next tick ends it, and the new view stays.
    now = TransitionLengthUs(s, 50, 80);
    QTRY_VERIFY(!viewer.TransitionRunning());
    EXPECT_EQ(viewer.grab().toImage().convertToFormat(QImage::Format_RGB32), after.convertToFormat(QImage::Format_RGB32));

    // Another picture while one plays: the first ends at once.
    now = 0;
    ASSERT_TRUE(viewer.ShowPicture(0, 1, 1));
    ASSERT_TRUE(viewer.TransitionRunning());
    viewer.FinishTransition();
    EXPECT_FALSE(viewer.TransitionRunning());
    EXPECT_EQ(viewer.Picture().pixelColor(0, 0), kFrom);
}

TEST(ZSImage, TheRightClickMenuOpensOnReleaseAndNeverWithAlt)
{
    TZSImage viewer;
    viewer.resize(80, 60);
    viewer.show();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    viewer.LoadBitmap(picture);
    QSignalSpy shown(&viewer, &TZSImage::popupShown);

    // No menu: nothing opens.
    QTest::mouseClick(&viewer, Qt::RightButton, {}, {10, 10});
    EXPECT_EQ(shown.count(), 0);

    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    viewer.SetPopupMenu(&menu);
    QTest::mousePress(&viewer, Qt::RightButton, {}, {10, 10});
    EXPECT_EQ(shown.count(), 0);  // not on the press
    QTest::mouseRelease(&viewer, Qt::RightButton, {}, {10, 10});
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(menu.isVisible());
    menu.close();
    QTest::mouseClick(&viewer, Qt::RightButton, Qt::AltModifier, {10, 10});
    EXPECT_EQ(shown.count(), 1);

    // With the selection on: the press opens it; Alt clears the frame instead.
    viewer.SetSelectionActive(true);
    viewer.SetSelectionFrame(QRect(5, 5, 20, 20));
    QTest::mousePress(&viewer, Qt::RightButton, {}, {10, 10});
    EXPECT_EQ(shown.count(), 2);
    menu.close();
    QTest::mouseRelease(&viewer, Qt::RightButton, {}, {10, 10});
    EXPECT_EQ(shown.count(), 2);
    EXPECT_FALSE(viewer.SelectionFrame().isNull());
    QTest::mousePress(&viewer, Qt::RightButton, Qt::AltModifier, {10, 10});
    QTest::mouseRelease(&viewer, Qt::RightButton, Qt::AltModifier, {10, 10});
    EXPECT_EQ(shown.count(), 2);
    EXPECT_TRUE(viewer.SelectionFrame().isNull());
}

namespace {

class ViewerMenuTest : public AppFolderTest {
protected:
    static void SetUpTestSuite() { SetHeadless(true); }
};

} // namespace

TEST_F(ViewerMenuTest, TheDialogsMenuRunsItsCommands)
{
    QImage image(90, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString file = folder() + QStringLiteral("photo.png");
    ASSERT_TRUE(image.save(file));
    TFormEditImage form{QString(), QString()};
    form.AddAndShow(file);
    form.show();
    QMenu* menu = form.PopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(form.ZSImage()->PopupMenu(), menu);
    const auto action = [menu](const char* name) { return menu->findChild<QAction*>(QLatin1String(name)); };
    for (const char* name : {"mnuGoBack", "mnuGoForward", "mnuRotateLeft", "mnuRotateRight", "mnuFHorzontal",
                             "mnuFVertical", "mnuFit", "mnuResize"})
        ASSERT_NE(action(name), nullptr) << name;

    action("mnuRotateRight")->trigger();
    EXPECT_EQ(form.ZSImage()->SlideShow().Count(), 2);
    EXPECT_EQ(form.ZSImage()->Picture().size(), QSize(60, 90));
    action("mnuGoBack")->trigger();
    EXPECT_EQ(form.ZSImage()->SlideShow().Current(), 0);
    form.TBStretchFactor()->setValue(8);
    action("mnuFit")->trigger();
    EXPECT_EQ(form.ZSImage()->StretchFactor(), 0);

    // Back, forward and crop are offered only where they can act.
    emit menu->aboutToShow();
    EXPECT_FALSE(action("mnuGoBack")->isEnabled());
    EXPECT_TRUE(action("mnuGoForward")->isEnabled());
    EXPECT_FALSE(action("mnuResize")->isEnabled());
}
