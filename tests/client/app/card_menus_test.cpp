// The card and about entries of the main window's menus, triggered as the
// operator's click triggers them, against the server program: each opens
// its window (the work windows as MDI children, the about box modal).
#include "SecurityTestSupport.h"

#include "client/app/ClientMainForm.h"
#include "client/carddesign/cardreport/RepUserTable.h"
#include "client/carddesign/designer/CardDesignForm2.h"
#include "framework/ui/AppAbout.h"
#include "framework/ui/Tx11Form.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace prismara {
namespace {

using testing::OnNextDialog;

class CardMenus : public testing::RealServerTest {
protected:
    void SetUp() override
    {
        RealServerTest::SetUp();
        ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
    }
    template <class Window>
    static Window* hosted(TClientMainForm& main)
    {
        for (QMdiSubWindow* sub : main.MdiArea()->subWindowList())
            if (auto* w = qobject_cast<Window*>(sub->widget()))
                return w;
        return nullptr;
    }
};

TEST_F(CardMenus, EachEntryOpensItsWindow)
{
    TClientMainForm main;
    main.Timer()->stop();
    main.show();

    main.MenuItem(QStringLiteral("mCardDesign"))->trigger();
    auto* designer = hosted<TCardDesignForm2>(main);
    ASSERT_NE(designer, nullptr) << takeBoxes().join(u'|').toStdString();
    EXPECT_TRUE(designer->isVisible());

    main.MenuItem(QStringLiteral("mCardreport"))->trigger();
    main.MenuItem(QStringLiteral("mCardPrint"))->trigger();
    int reports = 0;
    for (QMdiSubWindow* sub : main.MdiArea()->subWindowList())
        reports += qobject_cast<TRepUserTable*>(sub->widget()) && sub->widget()->isVisible() ? 1 : 0;
    EXPECT_EQ(reports, 2) << takeBoxes().join(u'|').toStdString();   // the card report and the user's card print
    EXPECT_EQ(main.MdiArea()->subWindowList().size(), 3);

    // The work windows carry the framework's form behaviour: placement kept,
    // theme applied when opened.
    main.MenuItem(QStringLiteral("mCardDesign2"))->trigger();
    EXPECT_EQ(main.MdiArea()->subWindowList().size(), 4);
    for (QMdiSubWindow* sub : main.MdiArea()->subWindowList()) {
        const Tx11Form* fx = Tx11Form::Of(sub->widget());
        ASSERT_NE(fx, nullptr) << sub->widget()->objectName().toStdString();
        EXPECT_TRUE(fx->Options().testFlag(FoSavePosition)) << sub->widget()->objectName().toStdString();
        EXPECT_EQ(sub->widget()->windowTitle(), fx->Caption_e());
    }

    QString version;
    OnNextDialog<TAppAbout>([&](TAppAbout& about) { version = about.Version()->text(); });
    main.MenuItem(QStringLiteral("mabout"))->trigger();
    EXPECT_FALSE(version.isEmpty());
    EXPECT_TRUE(takeBoxes().isEmpty());
}

} // namespace
} // namespace prismara
