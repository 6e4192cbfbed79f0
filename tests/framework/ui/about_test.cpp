#include "UiTestSupport.h"

#include "framework/ui/AppAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace prismara {
namespace {

using testing::UiTest;

class AppAboutTest : public UiTest {};

TEST_F(AppAboutTest, ShowsTheVersionInTheInterfaceLanguageAndClosesOnOkOrEscape)
{
    const struct {
        bool arabic;
        QString version;
        bool escape;
        int result;
    } cases[] = {
        {false, QStringLiteral("Ver: 1.0.63"), false, QDialog::Accepted},
        {true, QStringLiteral("الإصدار: 1.0.63"), true, QDialog::Rejected},
    };
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("PrismaraPrinterServer"));
    for (const auto& c : cases) {
        UseArabic(c.arabic);
        TAppAbout about(QStringLiteral("1.0.63"));
        EXPECT_EQ(about.Version()->text(), c.version);
        EXPECT_EQ(about.ProgramName()->text(), QStringLiteral("PrismaraPrinterServer"));
        EXPECT_EQ(about.layoutDirection(), c.arabic ? Qt::RightToLeft : Qt::LeftToRight);
        about.show();
        QApplication::processEvents();
        if (c.escape)
            QTest::keyClick(&about, Qt::Key_Escape);
        else
            about.BtnOk()->click();
        EXPECT_FALSE(about.isVisible());
        EXPECT_EQ(about.result(), c.result);
    }
    QCoreApplication::setApplicationName(name);
}

} // namespace
} // namespace prismara
