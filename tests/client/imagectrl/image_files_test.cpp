/*
 * Exercises the conversion and resizing of picture files in a throwaway application folder. The
 * fixture points the application at a temporary directory and puts a 64 x 48 PNG beside its Temp
 * folder. The tests then check the names, sizes and depths of the files produced in Temp, and that
 * the source survives emptying it.
 */
#include "client/imagectrl/ImageFiles.h"
#include "client/imagectrl/ImgCtrl.h"

#include "framework/core/AppPaths.h"
#include "platform/imaging/PictureFormats.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace prismara;

namespace {

class ImageFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before TempFolder(), which depends on the application folder. TearDown resets
        // it before m_home is destroyed and removes the directory.
        SetAppFolderForTesting(m_home.path());
        QDir().mkpath(TempFolder());
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        m_source = m_home.filePath("source.png");
        ASSERT_TRUE(picture.save(m_source));
    }
    void TearDown() override { SetAppFolderForTesting(QString()); }

    QTemporaryDir m_home;
    QString m_source;
};

} // namespace

TEST_F(ImageFilesTest, ConvertWritesIntoTempUnderNewNames)
{
    QString first, second;
    ConvertImageFile(m_source, 80, 0, first);
    ConvertImageFile(m_source, 80, 0, second);
    EXPECT_NE(first, second);
    for (const QString& made : {first, second}) {
        EXPECT_TRUE(made.startsWith(TempFolder()));
        EXPECT_TRUE(QRegularExpression("/[0-9A-F]{32}\\.GIF$").match(made).hasMatch()) << made.toStdString();
        EXPECT_TRUE(QFile::exists(made));
    }
    QString kept = "old";
    // Starts with a non-empty name to show that a failed conversion leaves it empty and not at its
    // old value.
    EXPECT_THROW(ConvertImageFile(m_home.filePath("missing.png"), 80, 1, kept), imaging::ImagingError);
    EXPECT_TRUE(kept.isEmpty()) << "the out name is cleared first";
}

TEST_F(ImageFilesTest, TempNamesAndEmptyingTheFolder)
{
    EXPECT_TRUE(PictureTempFileName(".GIF", true).startsWith(TempFolder()));
    // With false the result is the bare file name; with true the Temp folder is put in front.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}\\.bmp$").match(PictureTempFileName(".bmp", false)).hasMatch());
    QString made;
    ConvertImageFile(m_source, 100, 1, made);
    // Emptying removes the files directly in Temp but leaves subfolders standing.
    QDir().mkpath(TempFolder() + "scans");
    EmptyTempFolder();
    EXPECT_EQ(QDir(TempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"scans"});
    EXPECT_TRUE(QFile::exists(m_source));
}

TEST_F(ImageFilesTest, WaitFormResizes)
{
    auto form = TImgCtrl::CreateWait(false);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->size(), QSize(434, 70));
    EXPECT_EQ(form->captionPanel()->text(), QApplication::isRightToLeft() ? QString("الرجاء الانتظار ................")
                                                                         : QString("Please Wait ................"));
    QString result;
    // Height comes before width in this call: 600, 800 yields a picture 800 wide and 600 high.
    form->ResizeImageFile(m_source, 600, 800, 96, false, result);
    EXPECT_TRUE(result.startsWith(TempFolder()));
    EXPECT_EQ(QImage(result).size(), QSize(800, 600));
    QString mono;
    form->ResizeImageFile(m_source, 60, 80, 0, true, mono);
    EXPECT_NE(mono, result);
    // Passing true gives a picture with one bit per pixel.
    EXPECT_EQ(QImage(mono).depth(), 1);
}
