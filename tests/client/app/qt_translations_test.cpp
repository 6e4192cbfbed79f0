// Qt's own buttons and dialogs speak Arabic when the program does, from the
// translations Debian ships, and English again when it does not.
#include "client/app/QtTranslations.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace prismara {
namespace {

QString CancelText()
{
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text().remove(u'&');
}

TEST(QtTranslations, StandardButtonsFollowTheProgramLanguage)
{
    ASSERT_TRUE(UseQtTranslations(true)) << "qt6-translations-l10n is not installed";
    const QString arabic = CancelText();
    EXPECT_NE(arabic, QStringLiteral("Cancel"));
    EXPECT_TRUE(std::any_of(arabic.cbegin(), arabic.cend(), [](QChar c) { return c.script() == QChar::Script_Arabic; }))
        << arabic.toStdString();
    EXPECT_FALSE(UseQtTranslations(false));
    EXPECT_EQ(CancelText(), QStringLiteral("Cancel"));
}

} // namespace
} // namespace prismara
