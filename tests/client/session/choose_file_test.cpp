// The open-file dialog of the forms and its filter texts.
#include "client/session/ChooseFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace prismara {
namespace {

TEST(ChooseFile, FiltersOfTheFormsBecomeDialogFilters)
{
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"Excel files 2007(*.xls)|*.xls|Excel files (*.xlsx)|*.xlsx",
         {QStringLiteral("Excel files 2007 (*.xls)"), QStringLiteral("Excel files (*.xlsx)")}},
        {"Pictures|*.jpg;*.png; *.bmp", {QStringLiteral("Pictures (*.jpg *.png *.bmp)")}},
        {"صور|*.gif", {QStringLiteral("صور (*.gif)")}},
        {"", {}},
        {"No patterns", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileDialogFilters(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

// Answers the next file dialog: picks name (relative to its folder) or cancels.
void answerDialog(const QString& folder, const QString& name)
{
    QTimer::singleShot(0, [folder, name] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (name.isEmpty()) {
            dialog->reject();
            return;
        }
        // A refused name opens a warning box inside accept(): fail instead of hanging.
        QTimer::singleShot(200, [] {
            while (QWidget* open = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "still open: " << open->metaObject()->className();
                open->close();
            }
        });
        dialog->setDirectory(folder);
        dialog->selectFile(name);
        static_cast<QDialog*>(dialog)->accept();   // the file dialog's own checks run
    });
}

TEST(ChooseFile, ConfirmGivesTheFileCancelKeepsTheName)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("staff.xls"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QString chosen;
    answerDialog(dir.path(), QStringLiteral("staff"));   // typed without its extension
    EXPECT_TRUE(ChooseOpenFile(chosen, QStringLiteral("XLS"), QStringLiteral("Excel files|*.xls;*.XLS")));
    EXPECT_EQ(QFileInfo(chosen).canonicalFilePath(), QFileInfo(path).canonicalFilePath());

    chosen = QStringLiteral("kept");
    answerDialog(dir.path(), QString());
    EXPECT_FALSE(ChooseOpenFile(chosen, QStringLiteral("XLS"), QStringLiteral("Excel files|*.xls")));
    EXPECT_EQ(chosen, QStringLiteral("kept"));
}

} // namespace
} // namespace prismara
