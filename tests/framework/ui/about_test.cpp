/*
 * Opens the about box once in English and once in Arabic and checks its texts, its direction and
 * the result it closes with. The language comes from the application's layout direction, so each
 * case sets that before building its own box.
 */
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
        QString info1;
        bool escape;
        int result;
    } cases[] = {
        {false, QStringLiteral("Ver: 1.0.63"), QStringLiteral("PrismaraPrinter"), false, QDialog::Accepted},
        {true, QStringLiteral("الإصدار: 1.0.63"), QStringLiteral("طباعة البطاقات"), true, QDialog::Rejected},
    };
    const QString name = QCoreApplication::applicationName();
    // A different program name shows that the title does not depend on it.
    QCoreApplication::setApplicationName(QStringLiteral("PrismaraPrinterServer"));
    for (const auto& c : cases) {
        UseArabic(c.arabic);
        TAppAbout about(QStringLiteral("1.0.63"));
        EXPECT_EQ(about.Version()->text(), c.version);
        // The product title in both languages, whatever the program file is called.
        EXPECT_EQ(about.ProgramName()->text(), QStringLiteral("طباعة البطاقات Prismara Printer"));
        auto* info1 = about.findChild<QLabel*>(QStringLiteral("Info1"));
        ASSERT_NE(info1, nullptr);
        EXPECT_EQ(info1->text(), c.info1);
        EXPECT_EQ(about.layoutDirection(), c.arabic ? Qt::RightToLeft : Qt::LeftToRight);
        about.show();
        // Lets the pending show events run before the box is closed.
        QApplication::processEvents();
        if (c.escape)
            QTest::keyClick(&about, Qt::Key_Escape);
        else
            about.BtnOk()->click();
        EXPECT_FALSE(about.isVisible());
        // OK ends as Accepted and Escape as Rejected.
        EXPECT_EQ(about.result(), c.result);
    }
    // The application name is shared by the whole test program, so it is put back.
    QCoreApplication::setApplicationName(name);
}

} // namespace
} // namespace prismara
