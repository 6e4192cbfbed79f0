// Times each of the filter gallery's 26 effects on a 4000 x 3000 picture and,
// in the same run, GraphicsMagick's operation that does the same work, where
// it has one. Both run on one thread. A pair counts only when both give the
// same pixels (every channel within 1, a 2-pixel edge left out where the
// edge rules differ); effects without such a peer are timed alone. Prints a
// Markdown table; the exit code is 1 when a pair's pictures differ or an
// effect takes more than twice its peer. Then the median filter once more
// against GraphicsMagick on all its threads, the speed a user compares.
//
//   editor_effects_bench [repeats] [effect numbers, e.g. 8,26]

#include "client/imagectrl/editor/effects/EffectCatalogue.h"

#include <Magick++.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>

using namespace prismara::editor;

namespace {

QImage PhotoLike()
{
    QImage image(4000, 3000, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor(30, 60, 120));
    gradient.setColorAt(1, QColor(240, 210, 160));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(7);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 150, 200));
        painter.drawEllipse(random.bounded(4000), random.bounded(3000), 50 + random.bounded(300), 50 + random.bounded(300));
    }
    return image;
}

Magick::Image ToMagick(const QImage& image)
{
    return Magick::Image(unsigned(image.width()), unsigned(image.height()), "BGRA", MagickLib::CharPixel, image.constBits());
}

double BestMs(int repeats, const std::function<void()>& prepare, const std::function<void()>& run)
{
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// An effect's values and GraphicsMagick's operation giving the same picture.
struct Peer {
    const char* name = nullptr;  // null: no operation does the same work
    std::function<void(Magick::Image&)> run;
    std::array<int, 3> values{};
    int edge = 0;  // pixels along each side left out of the comparison
};

Peer PeerOf(int number)
{
    using I = Magick::Image;
    switch (number) {
    // A larger transparent canvas with the picture in its middle.
    case 11: return {"border(512 x 512, transparent)", [](I& i) {
                         i.borderColor(Magick::Color(0, 0, 0, MaxRGB));
                         i.border(Magick::Geometry(512, 512));
                     }, {4000 + 1024, 3000 + 1024, 0}, 0};
    case 14: return {"roll(100, 100)", [](I& i) { i.roll(100, 100); }, {100, 100, 0}, 0};
    // The 1-2-1 kernel; the outermost pixels are kept by ours, blended by GM.
    case 16: return {"convolve(3 x 3, 1-2-1 / 16)", [](I& i) {
                         double k[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
                         for (double& v : k)
                             v /= 16;
                         i.convolve(3, k);
                     }, {}, 1};
    // 5 x 5 per channel; near the edges ours takes the smaller window.
    case 17: return {"medianFilter(2)", [](I& i) { i.medianFilter(2); }, {}, 2};
    default: return {};
    }
}

QImage FromMagick(Magick::Image& image)
{
    QImage out(int(image.columns()), int(image.rows()), QImage::Format_ARGB32);
    image.write(0, 0, image.columns(), image.rows(), "BGRA", MagickLib::CharPixel, out.bits());
    return out;
}

// The largest difference of any channel between the two pictures, inside
// the edge; -1 when their sizes differ.
int LargestDifference(const QImage& a, const QImage& b, int edge)
{
    if (a.size() != b.size())
        return -1;
    int largest = 0;
    for (int y = edge; y < a.height() - edge; ++y) {
        const auto* pa = reinterpret_cast<const quint8*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const quint8*>(b.constScanLine(y));
        for (int x = edge * 4; x < (a.width() - edge) * 4; ++x)
            largest = std::max(largest, std::abs(int(pa[x]) - int(pb[x])));
    }
    return largest;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    Magick::InitializeMagick(argv[0]);
    MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, 1);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    QList<int> only;
    if (argc > 2)
        for (const QString& n : QString::fromLatin1(argv[2]).split(QLatin1Char(',')))
            only << n.toInt();
    const QImage photo = PhotoLike();
    const Magick::Image photoMagick = ToMagick(photo);
    QRandomGenerator random(11);

    std::printf("| # | effect | ours (ms) | GraphicsMagick operation | GM (ms) | ratio | largest difference |\n");
    std::printf("|---|---|---:|---|---:|---:|---:|\n");
    bool failed = false;
    double medianMs = 0;
    for (const EffectInfo& e : EffectList(photo.size())) {
        if (!only.isEmpty() && !only.contains(e.number))
            continue;
        const Peer peer = PeerOf(e.number);
        std::array<int, 3> values{e.parameters[0].start, e.parameters[1].start, e.parameters[2].start};
        if (e.number == 3 || e.number == 4)
            values[0] = e.number == 3 ? 0 : 1;
        if (peer.name)
            values = peer.values;
        QImage work;
        const double ours = BestMs(repeats, [&] { work = photo.copy(); }, [&] { RunEffect(e.number, work, values, random); });
        const QByteArray name = e.name.toUtf8();
        if (e.number == 17)
            medianMs = ours;
        if (!peer.name) {
            std::printf("| %d | %s | %.0f | no peer | | | |\n", e.number, name.constData(), ours);
            std::fflush(stdout);
            continue;
        }
        Magick::Image magick;
        const double theirs = BestMs(repeats, [&] { magick = photoMagick; magick.modifyImage(); }, [&] { peer.run(magick); });
        const double ratio = ours / theirs;
        const int difference = LargestDifference(work.convertToFormat(QImage::Format_ARGB32), FromMagick(magick), peer.edge);
        std::printf("| %d | %s | %.0f | %s | %.0f | %.2f | %d |\n", e.number, name.constData(), ours, peer.name, theirs,
                    ratio, difference);
        std::fflush(stdout);
        if (difference < 0 || difference > 1) {
            std::fprintf(stderr, "FAILED %d %s: not the same picture as %s (%s)\n", e.number, name.constData(), peer.name,
                         difference < 0 ? "other size" : "pixels differ");
            failed = true;
        } else if (ratio > 2.0) {
            std::fprintf(stderr, "FAILED %d %s: %.2f times %s\n", e.number, name.constData(), ratio, peer.name);
            failed = true;
        }
    }
    if (medianMs > 0) {
        const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
        MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, threads);
        Magick::Image magick;
        const double theirs =
            BestMs(repeats, [&] { magick = photoMagick; magick.modifyImage(); }, [&] { PeerOf(17).run(magick); });
        MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, 1);
        std::printf("\nMedian: ours %.0f ms against GraphicsMagick on %u threads %.0f ms: %.2f times (goal <= 1)\n",
                    medianMs, threads, theirs, medianMs / theirs);
    }
    return failed ? 1 : 0;
}
