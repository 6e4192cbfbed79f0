// Movable controls: dragging, resizing with the handles, and layout files.
#include "client/carddesign/ComponentFitting.h"
#include "client/carddesign/LabelPanel.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace prismara::testing {
namespace {

class Fitting : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolderForTesting(dir_.path());
        dialog_.resize(400, 300);
        container_ = new QWidget(&dialog_);
        container_->setObjectName(QStringLiteral("Surface"));
        container_->setGeometry(10, 10, 300, 200);
        label_ = new TLabelPanel(container_);
        label_->setObjectName(QStringLiteral("Label1"));
        label_->setGeometry(20, 30, 60, 20);
        combo_ = new QComboBox(container_);
        combo_->setObjectName(QStringLiteral("Combo1"));
        combo_->setGeometry(100, 100, 80, 22);
        dialog_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
    }
    void TearDown() override { SetAppFolderForTesting(QString()); }

    void drag(QWidget* widget, QPoint from, QPoint to)
    {
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        QTest::mouseMove(widget, to);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    }

    QTemporaryDir dir_;
    QDialog dialog_;
    QWidget* container_ = nullptr;
    TLabelPanel* label_ = nullptr;
    QComboBox* combo_ = nullptr;
};

TEST_F(Fitting, NothingMovesUntilFittingIsEnabled)
{
    TFormComponent_Fitting fitting(&dialog_);
    fitting.StartFitting(QStringLiteral("msh"), container_, false);
    drag(label_, {5, 5}, {25, 15});
    EXPECT_EQ(label_->pos(), QPoint(20, 30));
    EXPECT_FALSE(fitting.node(0)->isVisible());
}

TEST_F(Fitting, DragMovesTheControlAndHandlesSurroundIt)
{
    TFormComponent_Fitting fitting(&dialog_);
    fitting.StartFitting(QStringLiteral("msh"), container_, false);
    fitting.FittingEnabled = true;
    drag(label_, {5, 5}, {25, 15});
    EXPECT_EQ(label_->pos(), QPoint(40, 40));
    EXPECT_EQ(fitting.selectedControl(), label_);
    // Handle 0 is centred on the top-left corner, handle 4 on the bottom-right,
    // in the host's coordinates (the container sits at 10, 10).
    EXPECT_EQ(fitting.node(0)->pos(), QPoint(10 + 40 - 2, 10 + 40 - 2));
    EXPECT_EQ(fitting.node(4)->pos(), QPoint(10 + 100 - 2, 10 + 60 - 2));
    EXPECT_TRUE(fitting.node(7)->isVisible());

    // A class outside the movable list stays where it is.
    EXPECT_FALSE(TFormComponent_Fitting::IsMovable(combo_));
    drag(combo_, {5, 5}, {45, 45});
    EXPECT_EQ(combo_->pos(), QPoint(100, 100));
}

TEST_F(Fitting, HandlesResizeAndSizesNeverGoNegative)
{
    TFormComponent_Fitting fitting(&dialog_);
    fitting.StartFitting(QStringLiteral("msh"), container_, false);
    fitting.FittingEnabled = true;
    fitting.PositionNodes(label_);
    // Handle 4 dragged to (150, 120) of the container: right and bottom follow.
    QWidget* node4 = fitting.node(4);
    QTest::mousePress(node4, Qt::LeftButton, {}, {2, 2});
    QTest::mouseMove(node4, node4->mapFromGlobal(container_->mapToGlobal(QPoint(150, 120))));
    QTest::mouseRelease(node4, Qt::LeftButton, {}, node4->mapFromGlobal(container_->mapToGlobal(QPoint(150, 120))));
    EXPECT_EQ(label_->geometry(), QRect(20, 30, 130, 90));

    // Handle 7 dragged far past the right edge leaves a zero width, not a negative one.
    QWidget* node7 = fitting.node(7);
    QTest::mousePress(node7, Qt::LeftButton, {}, {2, 2});
    QTest::mouseMove(node7, node7->mapFromGlobal(container_->mapToGlobal(QPoint(290, 60))));
    QTest::mouseRelease(node7, Qt::LeftButton, {}, node7->mapFromGlobal(container_->mapToGlobal(QPoint(290, 60))));
    EXPECT_EQ(label_->width(), 0);
    EXPECT_GE(label_->height(), 0);
}

TEST_F(Fitting, KeepInsidePullsADroppedControlBack)
{
    TFormComponent_Fitting fitting(&dialog_);
    fitting.StartFitting(QStringLiteral("msh"), container_, false);
    fitting.FittingEnabled = true;
    fitting.KeepInside = true;
    QTest::mousePress(label_, Qt::LeftButton, {}, {5, 5});
    QTest::mouseMove(label_, {5 + 300, 5});
    QTest::mouseRelease(label_, Qt::LeftButton, {}, {5 + 300, 5});
    EXPECT_EQ(label_->pos(), QPoint(300 - 30, 30));
    EXPECT_FALSE(fitting.node(0)->isVisible());

    QTest::mousePress(label_, Qt::LeftButton, {}, {5, 5});
    QTest::mouseMove(label_, {5 - 400, 5 - 100});
    QTest::mouseRelease(label_, Qt::LeftButton, {}, {5 - 400, 5 - 100});
    EXPECT_EQ(label_->pos(), QPoint(0, 0));
}

TEST_F(Fitting, LayoutFilesSaveAndLoad)
{
    {
        TFormComponent_Fitting fitting(&dialog_);
        fitting.StartFitting(QStringLiteral("Staff_form"), container_, false);
        label_->setGeometry(50, 60, 70, 25);
        fitting.SaveLayout();
    }
    const QString file = AppFolder() + QStringLiteral("Staff_form.ini");
    ASSERT_TRUE(QFile::exists(file));
    IniFile ini(file);
    EXPECT_EQ(ini.keyNames(QStringLiteral("Label1")),
              (QStringList{QStringLiteral("Top"), QStringLiteral("Left"), QStringLiteral("Width"), QStringLiteral("Height")}));

    // A negative top is reflected about twice the container's height
    // (-10 in 200 gives 410), then kept inside the container.
    ini.writeInteger(QStringLiteral("Label1"), QStringLiteral("Top"), -10);
    ini.eraseSection(QStringLiteral("Combo1"));   // a missing section leaves the control alone
    label_->setGeometry(0, 0, 10, 10);
    combo_->move(7, 8);
    TFormComponent_Fitting fitting(&dialog_);
    fitting.StartFitting(QStringLiteral("Staff_form"), container_, true);
    EXPECT_EQ(label_->geometry(), QRect(50, 200 - 25, 70, 25));
    EXPECT_EQ(combo_->pos(), QPoint(7, 8));

    // A place far outside and a negative size are brought back.
    ini.writeInteger(QStringLiteral("Label1"), QStringLiteral("Left"), 5000);
    ini.writeInteger(QStringLiteral("Label1"), QStringLiteral("Width"), -40);
    fitting.LoadLayout();
    EXPECT_EQ(label_->geometry(), QRect(300, 175, 0, 25));
}

TEST_F(Fitting, LayoutNamesAreCheckedAndCloseSavesWhenAsked)
{
    TFormComponent_Fitting fitting(&dialog_);
    for (const QString& bad : {QStringLiteral("../evil"), QStringLiteral("a/b"), QString(), QStringLiteral("x.ini")})
        EXPECT_THROW(fitting.StartFitting(bad, container_, false), std::invalid_argument) << bad.toStdString();
    fitting.StartFitting(QStringLiteral("closing"), container_, false);
    fitting.SaveLayoutOnClose = true;
    dialog_.close();
    EXPECT_TRUE(QFile::exists(AppFolder() + QStringLiteral("closing.ini")));
}

} // namespace
} // namespace prismara::testing
