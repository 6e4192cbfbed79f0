// A 12-megapixel JPEG turned into an 800 x 600 GIF and JPEG: our picture
// path (read, stretch, encode, write a new file) beside GraphicsMagick's own
// `gm convert` command timed in the same run. Then the refusal of a small
// PNG that declares 20000 x 20000 pixels: time and the growth of the
// process's peak memory while it is refused.

#include "bench/support/CheckedRun.h"
#include "platform/imaging/PictureCodec.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/imaging/PixelLimit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace prismara::imaging;

namespace {

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A 4000 x 3000 photo-like picture: gradients, shapes and noise, so the
// JPEG is of a realistic size.
const QString& bigJpeg()
{
    // The static's initialiser runs once, on the first call; the benchmarks ask for the path
    // before their loops start, so drawing and saving the picture are not timed.
    static const QString path = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, QColor(30, 60, 120));
        gradient.setColorAt(1, QColor(240, 210, 160));
        painter.fillRect(image.rect(), gradient);
        QRandomGenerator random(7);
        for (int i = 0; i < 400; ++i) {
            painter.setBrush(QColor::fromHsv(random.bounded(360), 150, 200));
            painter.drawEllipse(random.bounded(4000), random.bounded(3000), 50 + random.bounded(300),
                                50 + random.bounded(300));
        }
        // Painting must be finished before the loop below writes to the pixels through scanLine().
        painter.end();
        for (int y = 0; y < 3000; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < 4000; ++x) {
                // One offset from -8 to 7 for all three channels. The clamp matters because qRgb()
                // keeps only the low 8 bits: 250 + 7 is 257, which would wrap to 1 instead of
                // stopping at 255.
                const int n = int(random.bounded(16)) - 8;
                const QRgb p = line[x];
                line[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255));
            }
        }
        const QString file = workDir().filePath("big.jpg");
        image.save(file, "JPEG", 90);
        return file;
    }();
    return path;
}

void ours(benchmark::State& state, PictureFormat format)
{
    const QString source = bigJpeg();
    for (auto _ : state) {
        const QImage image = readPictureFile(source);
        const QImage small = image.scaled(800, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString target = pictureTempFileName(pictureExtension(format), workDir().path());
        writeNewFile(target, encodePicture(small, format, 80));
        QFile::remove(target);
    }
}

void gmConvert(benchmark::State& state, const char* extension)
{
    const QString source = bigJpeg();
    const QString target = workDir().filePath(QStringLiteral("gm") + extension);
    for (auto _ : state) {
        // The `!` forces exactly 800 x 600, as IgnoreAspectRatio does in ours(); source and target
        // are both 4:3, so nothing is distorted.
        QStringList args{"convert", source, "-resize", "800x600!"};
        if (QString(extension) == ".jpg")
            args << "-quality" << "80";
        args << target;
        if (QProcess::execute("gm", args) != 0)
            state.SkipWithError("gm convert failed");
    }
}

// 1-bit, one colour: about 60 KB on disk, 1.6 GB once decoded as 32-bit.
const QString& hugePng()
{
    static const QString path = [] {
        QImage image(20000, 20000, QImage::Format_Mono);
        image.fill(0);
        const QString file = workDir().filePath("huge.png");
        image.save(file, "PNG");
        return file;
    }();
    return path;
}

long peakKilobytes()
{
    // A high-water mark that never falls, in kilobytes on Linux.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void refuseHugePng(benchmark::State& state)
{
    const QString source = hugePng();
    // Read after hugePng() has built its picture, so the 50 MB of its 1-bit canvas (20000 / 8 x
    // 20000 bytes) is already in the baseline and does not count as growth.
    const long before = peakKilobytes();
    for (auto _ : state) {
        // ImagingError is the expected outcome, hence the empty catch; getting a picture back is
        // what fails the benchmark.
        try {
            readPictureFile(source);
            state.SkipWithError("the 20000 x 20000 picture was decoded");
            break;
        } catch (const ImagingError&) {
        }
    }
    state.counters["file_KB"] = double(QFileInfo(source).size()) / 1024.0;
    state.counters["peak_growth_KB"] = double(peakKilobytes() - before);
}

// Registered first because the peak is process-wide: once another benchmark has decoded the 4000 x
// 3000 picture (48 MB at 32-bit), growth below that peak would not show.
BENCHMARK(refuseHugePng)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Wall-clock time is needed for a fair pair: gm works in a child process, whose CPU time is not
// charged to this one. Starting that process is part of its figure.
BENCHMARK_CAPTURE(ours, gif, PictureFormat::Gif)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK_CAPTURE(gmConvert, gif, ".gif")->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK_CAPTURE(ours, jpeg, PictureFormat::Jpeg)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK_CAPTURE(gmConvert, jpeg, ".jpg")->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication, which picks its platform plugin when constructed;
    // "offscreen" lets the bench run without a display, and a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int failed = prismara::bench::RunCheckedBenchmarks();
    benchmark::Shutdown();
    return failed;
}
