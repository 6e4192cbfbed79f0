/*
 * Drives the scan dialog against SANE's test device, with no real scanner, by clicking its buttons
 * as an operator would. Each test opens a form, lets prepare wait for the device and set its
 * options, starts a scan, then checks the page list, the status text and the files on disk. The
 * order matters: options are set only once the device is ready, and pages are read only after
 * scanning has ended. The last two tests cover leaving the dialog, with no page and in the middle
 * of a scan.
 */
#include "client/imagectrl/PicturePreview.h"
#include "client/imagectrl/scanner/ScanForm.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/ui/Headless.h"
#include "platform/imaging/PictureFiles.h"
#include "tests/support/AppFolderFixture.h"
#include "tests/support/SaneTestBackend.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace prismara;

namespace {

const QString kFeeder = QStringLiteral("Automatic Document Feeder");

class ScanFormTest : public AppFolderTest {
protected:
    static void SetUpTestSuite()
    {
        UseSaneTestBackend();
        SetHeadless(true);
    }

    // The dialog, open on the device, set for small quick pages.
    static void prepare(TScanForm& form, const QString& source, const QMap<QString, QVariant>& extra = {})
    {
        // ASSERT_ macros return from the function they stand in, so these helpers must return
        // void, and a failure here ends prepare but not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.DeviceReady(); }, 10000)) << form.StatusText().toStdString();
        form.CbSource()->setCurrentText(source);
        form.CbMode()->setCurrentText("Color");
        form.SeResolution()->setValue(50);
        // Both defaults are set again on every call, so a status forced by one scan does not leak
        // into the next: after the jam test asks for SANE_STATUS_JAMMED, its next prepare puts
        // "Default" back.
        QMap<QString, QVariant> options{{"read-return-value", "Default"}, {"test-picture", "Color pattern"}};
        // Inserting one map into another replaces equal keys, so extra wins over the defaults
        // above.
        options.insert(extra);
        form.SetExtraOptions(options);
    }

    static void scan(TScanForm& form)
    {
        ASSERT_TRUE(form.BtnScan()->isEnabled());
        QTest::mouseClick(form.BtnScan(), Qt::LeftButton);
        // This relies on Scanning() being true as soon as the click returns; otherwise the wait
        // would end before the scan had begun.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Scanning(); }, 30000));
    }
};

} // namespace

TEST_F(ScanFormTest, ThreePagesFromTheFeederForwardTwiceThenOkReturnsTheThird)
{
    // Stored before the form is built, so that it meets them on opening. Both are replaced, the
    // 480 as well as the 0: the settings read 800 and 600 once the form is up.
    WriteIniSetting("GenSetting", "ImageWidth", 0);
    WriteIniSetting("GenSetting", "ImageHeight", 480);
    // Another window's file in the shared Temp folder.
    QDir().mkpath(TempFolder());
    QFile other(TempFolder() + "other-window.bmp");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("x");
    other.close();

    TScanForm form;
    form.show();
    EXPECT_EQ(ReadIniSetting("GenSetting", "ImageWidth", 0).toInt(), 800);
    EXPECT_EQ(ReadIniSetting("GenSetting", "ImageHeight", 0).toInt(), 600);
    EXPECT_FALSE(form.BtnOk()->isEnabled());
    prepare(form, kFeeder);
    // The test device's feeder holds ten sheets: this run stands for a
    // feeder with three.
    form.SetFeederPageLimit(3);
    scan(form);
    ASSERT_EQ(form.Pages().count(), 3);

    const QStringList files = form.Pages().files();
    // File names count from 0 while the page label counts from 1, so label "3" goes with
    // picture2.bmp, which is files[2].
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QFileInfo(files[i]).fileName(), QStringLiteral("picture%1.bmp").arg(i));
    // After a scan of several pages the first one is still the current page, so two steps forward
    // reach the third.
    EXPECT_EQ(form.Current()->text(), "1");
    EXPECT_FALSE(form.Image()->picture().isNull());
    QTest::mouseClick(form.GoForward(), Qt::LeftButton);
    QTest::mouseClick(form.GoForward(), Qt::LeftButton);
    EXPECT_EQ(form.Current()->text(), "3");
    QTest::mouseClick(form.BtnOk(), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.ResultFile(), files[2]);
    EXPECT_TRUE(QFile::exists(files[2]));
    EXPECT_TRUE(QFile::exists(TempFolder() + "other-window.bmp"));
}

TEST_F(ScanFormTest, AJamKeepsThePagesAlreadyReceived)
{
    TScanForm form;
    form.show();
    prepare(form, "Flatbed");
    scan(form);
    ASSERT_EQ(form.Pages().count(), 1);
    EXPECT_FALSE(form.GoBack()->isEnabled());
    EXPECT_FALSE(form.GoForward()->isEnabled());

    prepare(form, kFeeder, {{"read-return-value", "SANE_STATUS_JAMMED"}});
    scan(form);
    EXPECT_TRUE(form.StatusText().contains("jammed")) << form.StatusText().toStdString();
    // The jammed scan adds no page, and the flatbed page from before stays and can still be
    // accepted.
    EXPECT_EQ(form.Pages().count(), 1);
    EXPECT_TRUE(form.BtnOk()->isEnabled());
    // A second scan goes on numbering in the same list.
    prepare(form, "Flatbed");
    scan(form);
    ASSERT_EQ(form.Pages().count(), 2);
    // The failed scan used up no number: picture0.bmp is followed directly by picture1.bmp.
    EXPECT_EQ(QFileInfo(form.Pages().files()[1]).fileName(), "picture1.bmp");
}

TEST_F(ScanFormTest, TurnsAreSavedOverThePageAndFourQuarterTurnsGiveItBack)
{
    TScanForm form;
    form.show();
    prepare(form, "Flatbed");
    scan(form);
    ASSERT_EQ(form.Pages().count(), 1);
    const QString file = form.Pages().currentFile();
    // Both sides of each comparison are brought to RGB32, so that only the pixels count and not
    // the format the reader chose.
    const QImage original = imaging::readPictureFile(file).convertToFormat(QImage::Format_RGB32);

    QTest::mouseClick(form.BtnRotateRight(), Qt::LeftButton);
    const QImage turned = imaging::readPictureFile(file);
    EXPECT_EQ(turned.size(), original.size().transposed());
    // One turn was made above, so three more make 4 x 90 = 360 degrees. Exact equality also proves
    // that saving the page four times loses nothing.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(form.BtnRotateRight(), Qt::LeftButton);
    EXPECT_EQ(imaging::readPictureFile(file).convertToFormat(QImage::Format_RGB32), original);
    QTest::mouseClick(form.BtnFHorzontal(), Qt::LeftButton);
    EXPECT_EQ(imaging::readPictureFile(file).convertToFormat(QImage::Format_RGB32), original.mirrored(true, false));
    QTest::mouseClick(form.BtnFHorzontal(), Qt::LeftButton);
    EXPECT_EQ(imaging::readPictureFile(file).convertToFormat(QImage::Format_RGB32), original);
}

TEST_F(ScanFormTest, OkWithoutAPageStaysOpenAndCancelReturnsNothing)
{
    // Starts non-empty to prove that a cancelled scan clears the name.
    QString file = "stale";
    // Must be queued before ExecuteScan, which blocks in the dialog's own event loop; the timer
    // fires inside that loop.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TScanForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->BtnOk()->click();
        EXPECT_TRUE(form->isVisible());
        QTest::keyClick(form, Qt::Key_Escape);
    });
    EXPECT_FALSE(ExecuteScan(file));
    EXPECT_TRUE(file.isEmpty());
}

TEST_F(ScanFormTest, ClosingTheDialogDuringAScanStopsItWithoutWaitingForTheFeeder)
{
    // Held by pointer so that the form can be destroyed inside the timed part of the test.
    auto form = std::make_unique<TScanForm>();
    form->show();
    // Limited, delayed reads slow the device down, so the scan is still going when Cancel is
    // clicked.
    prepare(*form, kFeeder,
            {{"read-limit", true}, {"read-limit-size", 64}, {"read-delay", true}, {"read-delay-duration", 20000}});
    QTest::mouseClick(form->BtnScan(), Qt::LeftButton);
    ASSERT_TRUE(form->Scanning());
    QTest::qWait(100);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form->BtnCancel(), Qt::LeftButton);
    // Destroying the form counts towards the time, so a destructor that waited for the feeder to
    // finish would show up here.
    form.reset();
    EXPECT_LT(clock.elapsed(), 5000);
}
