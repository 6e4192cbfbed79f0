/*
 * Runs the scanning code against SANE's test backend: listing and choosing devices, setting
 * options, multi-page runs, and the worker that reports through signals. Most scans take their
 * settings from small() and go through scanAll, so the pages handed over can be compared with the
 * reported outcome. Option values in the backend outlive a scanner object, so settings that matter
 * are written again for each run. The closing test needs no device and assembles hand-made frames.
 */
#include "platform/devices/scanner/SaneScanner.h"
#include "platform/devices/scanner/ScanFrames.h"
#include "platform/devices/scanner/ScannerList.h"
#include "platform/devices/scanner/ScannerWorker.h"
#include "platform/imaging/PixelLimit.h"
#include "tests/support/SaneTestBackend.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace prismara::devices;

namespace {

const QString kFeeder = QStringLiteral("Automatic Document Feeder");

class SaneTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the backend is chosen before a device is
    // listed or opened.
    static void SetUpTestSuite() { UseSaneTestBackend(); }

    // A small, quick page: 80 x 100 mm at 50 dpi.
    static ScanSettings small(const QString& source = QStringLiteral("Flatbed"), const QString& mode = QStringLiteral("Gray"))
    {
        ScanSettings s;
        s.source = source;
        s.mode = mode;
        s.resolution = 50;
        // The test backend keeps option values from one opening to the next.
        s.extraOptions["read-return-value"] = "Default";
        return s;
    }

    // Collects pages in the order the callback receives them and replaces the caller's outcome
    // with the result of the run. afterPage gets the count so far while the scan is still going
    // on, which lets a test change the device between pages.
    static QList<QImage> scanAll(SaneScanner& scanner, const ScanSettings& settings, ScanOutcome& outcome,
                                 std::function<void(int)> afterPage = {})
    {
        QList<QImage> pages;
        SaneScanner::Callbacks callbacks;
        // The references captured here stay valid because scan returns before scanAll does.
        callbacks.page = [&](const QImage& page) {
            pages << page;
            if (afterPage)
                afterPage(int(pages.size()));
            // True asks for the next page.
            return true;
        };
        outcome = scanner.scan(settings, callbacks);
        return pages;
    }
};

} // namespace

TEST_F(SaneTest, DevicesAreListedAndChosenByNameWithTheIndexAsFallback)
{
    const QList<ScannerDevice> devices = ListScanners();
    ASSERT_GE(devices.size(), 2);
    EXPECT_EQ(devices[0].name, "test:0");
    EXPECT_EQ(devices[1].name, "test:1");
    EXPECT_TRUE(devices[1].displayText().contains("test:1"));

    // A known name wins over the index: test:1 is chosen although the index says 0. A vanished
    // name falls back to the index, an index outside the list (9 or -1) falls back to the first
    // device, and an empty list gives -1.
    EXPECT_EQ(ChooseScanner(devices, "test:1", 0), 1);
    EXPECT_EQ(ChooseScanner(devices, "gone:7", 1), 1);
    EXPECT_EQ(ChooseScanner(devices, "gone:7", 9), 0);
    EXPECT_EQ(ChooseScanner(devices, QString(), -1), 0);
    EXPECT_EQ(ChooseScanner({}, "test:0", 0), -1);
}

TEST_F(SaneTest, TheOptionsPanelGetsSourcesModesAndResolutions)
{
    SaneScanner scanner("test:0");
    const ScannerOptionSummary options = scanner.optionSummary();
    EXPECT_TRUE(options.sources.contains("Flatbed"));
    EXPECT_TRUE(options.sources.contains(kFeeder));
    EXPECT_TRUE(options.modes.contains("Gray"));
    EXPECT_TRUE(options.modes.contains("Color"));
    EXPECT_GT(options.maxResolution, options.minResolution);

    scanner.setOption("resolution", 75);
    // A new summary is fetched, so the value comes back from the scanner rather than from the copy
    // taken above.
    EXPECT_EQ(scanner.optionSummary().resolution, 75);
    scanner.setOption("mode", "Color");
    EXPECT_EQ(scanner.option("mode").toString(), "Color");
    // An unknown option and a value the option does not offer are both reported by exception, not
    // ignored.
    EXPECT_THROW(scanner.setOption("no-such-option", 1), DeviceError);
    EXPECT_THROW(scanner.setOption("mode", "Ultraviolet"), DeviceError);
}

TEST_F(SaneTest, EveryKindOfPageBecomesAPictureOfItsSize)
{
    struct Case {
        const char* name;
        QString mode;
        int depth;
        bool threePass;
        QImage::Format format;
    };
    // Sixteen-bit colour lands in a format with a fourth, unused channel because QImage has none
    // with three 16-bit channels. Three-pass colour arrives as separate frames and must end in the
    // same format as single-pass.
    const Case cases[] = {
        {"gray 1-bit", "Gray", 1, false, QImage::Format_Mono},
        {"gray 8-bit", "Gray", 8, false, QImage::Format_Grayscale8},
        {"gray 16-bit", "Gray", 16, false, QImage::Format_Grayscale16},
        {"colour 8-bit", "Color", 8, false, QImage::Format_RGB888},
        {"colour 16-bit", "Color", 16, false, QImage::Format_RGBX64},
        {"three-pass colour", "Color", 8, true, QImage::Format_RGB888},
    };
    // One scanner serves all cases, so each case sets depth and test picture itself instead of
    // inheriting them from the one before.
    SaneScanner scanner("test:0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanSettings settings = small("Flatbed", c.mode);
        settings.extraOptions["depth"] = c.depth;
        settings.extraOptions["test-picture"] = c.mode == "Gray" ? "Solid black" : "Color pattern";
        // Written for false as well: a value kept from an earlier opening could otherwise turn a
        // single-pass case into a three-pass one.
        if (c.mode == "Color")
            settings.extraOptions["three-pass"] = c.threePass;
        ScanOutcome outcome;
        const QList<QImage> pages = scanAll(scanner, settings, outcome);
        // Stops the test here on failure, since pages[0] below needs a page.
        ASSERT_EQ(outcome.result, ScanOutcome::Completed) << outcome.error.toStdString();
        ASSERT_EQ(pages.size(), 1);
        const QImage& page = pages[0];
        EXPECT_EQ(page.format(), c.format);
        // 80 x 100 mm at 50 dpi.
        EXPECT_NEAR(page.width(), 157, 2);
        // 100 / 25.4 x 50 is 196.85 and 80 / 25.4 x 50 is 157.48; the tolerance of two absorbs
        // rounding.
        EXPECT_NEAR(page.height(), 196, 2);
        if (c.mode == "Gray") {
            // Black has to come out black at all three depths, which also catches an inverted
            // 1-bit picture.
            EXPECT_EQ(page.pixelColor(10, 10), QColor(Qt::black));
        } else {
            // A row of 157 pixels gives 23 samples. More than three distinct values rule out a
            // blank or two-tone result.
            QSet<QRgb> colours;
            for (int x = 0; x < page.width(); x += 7)
                colours << page.pixel(x, page.height() / 2);
            EXPECT_GT(colours.size(), 3);
        }
    }
}

TEST_F(SaneTest, TheFeederGivesPagesUntilItIsEmptyOrTheLimit)
{
    SaneScanner scanner("test:0");
    ScanSettings settings = small(kFeeder);
    // Reaching the limit with sheets left counts as a completed run, not a cancelled one.
    settings.pageLimit = 3;
    ScanOutcome outcome;
    EXPECT_EQ(scanAll(scanner, settings, outcome).size(), 3);
    EXPECT_EQ(outcome.result, ScanOutcome::Completed);
    EXPECT_EQ(outcome.pages, 3);

    // The test device's feeder holds ten sheets per run.
    SaneScanner other("test:1");
    // Zero means no limit: the feeder running empty ends the run, and that must not be reported as
    // an error.
    settings.pageLimit = 0;
    const QList<QImage> all = scanAll(other, settings, outcome);
    EXPECT_EQ(outcome.result, ScanOutcome::Completed) << outcome.error.toStdString();
    EXPECT_GE(all.size(), 1);
    EXPECT_EQ(outcome.pages, all.size());

    // A flatbed reads one page.
    EXPECT_EQ(scanAll(scanner, small(), outcome).size(), 1);
}

TEST_F(SaneTest, AJamOrAnIoErrorEndsTheRunAndKeepsThePagesReceived)
{
    struct Case {
        const char* status;
        const char* text;
    };
    for (const Case c : {Case{"SANE_STATUS_JAMMED", "jammed"}, Case{"SANE_STATUS_IO_ERROR", "I/O"}}) {
        SCOPED_TRACE(c.status);
        SaneScanner scanner("test:0");
        ScanOutcome outcome;
        // The fault is switched on from the page callback, after page 2, so the run breaks on the
        // third. Setting it before the scan would not do, as small() puts the option back to
        // "Default".
        const QList<QImage> pages = scanAll(scanner, small(kFeeder), outcome, [&](int received) {
            if (received == 2)
                scanner.setOption("read-return-value", c.status);
        });
        EXPECT_EQ(outcome.result, ScanOutcome::Failed);
        EXPECT_TRUE(outcome.error.contains(c.text, Qt::CaseInsensitive)) << outcome.error.toStdString();
        EXPECT_EQ(outcome.pages, 2);
        EXPECT_EQ(pages.size(), 2);
    }
}

TEST_F(SaneTest, APageOverThePixelLimitIsRefusedBeforeItIsRead)
{
    // The page has about 157 x 196 = 30,772 pixels, three times this limit.
    prismara::imaging::SetPixelLimit(100 * 100);
    SaneScanner scanner("test:0");
    ScanOutcome outcome;
    const QList<QImage> pages = scanAll(scanner, small(), outcome);
    // Reset ahead of the checks because the limit is not tied to this scanner and would refuse
    // pages in later tests.
    prismara::imaging::SetPixelLimit(0);
    EXPECT_EQ(outcome.result, ScanOutcome::Failed);
    EXPECT_TRUE(outcome.error.contains("pixels are not opened")) << outcome.error.toStdString();
    EXPECT_TRUE(pages.isEmpty());
}

TEST_F(SaneTest, TheWorkerOpensByNameReportsProgressAndCancels)
{
    ScannerWorker worker;
    QSignalSpy opened(&worker, &ScannerWorker::opened);
    QSignalSpy failed(&worker, &ScannerWorker::openFailed);
    // The name is unknown, so index 1 decides and test:1 is opened.
    worker.open("gone:3", 1);
    // The worker answers later by signal. The spies are connected before the request so that no
    // answer is missed.
    ASSERT_TRUE(opened.wait(10000));
    EXPECT_EQ(opened.at(0).at(1).toString(), "test:1");

    QSignalSpy pages(&worker, &ScannerWorker::pageReceived);
    QSignalSpy progress(&worker, &ScannerWorker::progress);
    QSignalSpy finished(&worker, &ScannerWorker::scanFinished);
    ScanSettings settings = small(kFeeder);
    settings.pageLimit = 2;
    worker.scan(settings);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(pages.size(), 2);
    EXPECT_FALSE(progress.isEmpty());
    EXPECT_EQ(finished.at(0).at(0).value<ScanOutcome>().result, ScanOutcome::Completed);

    // A slow feeder run, cancelled once the first data arrived.
    settings.pageLimit = 0;
    // Small reads with a delay each stretch the run, leaving time for the cancel to arrive while
    // data is still coming in.
    settings.extraOptions["read-limit"] = true;
    settings.extraOptions["read-limit-size"] = 64;
    settings.extraOptions["read-delay"] = true;
    settings.extraOptions["read-delay-duration"] = 20000;
    // Entries from the first run would satisfy the wait below at once, and the cancel could then
    // come before any data.
    progress.clear();
    worker.scan(settings);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !progress.isEmpty(); }, 10000));
    worker.cancel();
    ASSERT_TRUE(finished.wait(20000));
    // Entry 0 belongs to the first run; the spy keeps both.
    EXPECT_EQ(finished.at(1).at(0).value<ScanOutcome>().result, ScanOutcome::Cancelled)
        << finished.at(1).at(0).value<ScanOutcome>().error.toStdString();
    EXPECT_TRUE(failed.isEmpty());

    // Neither argument picks a device, so the first one is opened, replacing the one used so far.
    worker.open("", 7);
    ASSERT_TRUE(opened.wait(10000));
    EXPECT_EQ(opened.at(1).at(1).toString(), "test:0");
}

TEST(ScanFrames, BrokenPagesGiveNoPictureAndOneBitGreyIsBlackWhereSet)
{
    // After the depth come the width, the bytes per line and the number of lines. Nine 1-bit
    // pixels need two bytes; 0x80 in each sets the top bit, that is pixels 0 and 8.
    ScanFrame mono{FrameKind::Gray, 1, 9, 2, 1, QByteArray("\x80\x80", 2)};
    const QImage page = AssemblePage({mono});
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(1, 0), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(8, 0), QColor(Qt::black));

    ScanFrame red{FrameKind::Red, 8, 2, 2, 1, QByteArray("\xff\x00", 2)};
    // The explicit length is needed because the data holds zero bytes, which would otherwise end
    // the text early.
    ScanFrame green{FrameKind::Green, 8, 2, 2, 1, QByteArray("\x00\xff", 2)};
    ScanFrame blue{FrameKind::Blue, 8, 2, 2, 1, QByteArray("\x00\x00", 2)};
    // Pixel 1 takes the second byte of each plane: 00, ff, 00.
    EXPECT_EQ(AssemblePage({red, green, blue}).pixel(1, 0), qRgb(0, 255, 0));
    // A colour page with a plane missing gives no picture rather than a wrongly coloured one.
    EXPECT_TRUE(AssemblePage({red, green}).isNull());
    // Two lines of four bytes call for eight bytes; only four are there.
    ScanFrame shortData{FrameKind::Gray, 8, 4, 4, 2, QByteArray("abcd")};
    EXPECT_TRUE(AssemblePage({shortData}).isNull());
    // Here the byte count fits, so the depth of 4 alone is the ground for refusal.
    ScanFrame oddDepth{FrameKind::Gray, 4, 4, 4, 1, QByteArray("abcd")};
    EXPECT_TRUE(AssemblePage({oddDepth}).isNull());
}
