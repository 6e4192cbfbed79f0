// Times each of the filter gallery's 26 effects on a 4000 x 3000 picture and,
// in the same run, GraphicsMagick's nearest operation on the same pixels.
// Both run on one thread. Prints a Markdown table; the exit code is 1 when an
// effect takes more than twice its counterpart.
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

struct Counterpart {
    const char* name;
    std::function<void(Magick::Image&)> run;
};

Counterpart CounterpartOf(int number)
{
    using I = Magick::Image;
    switch (number) {
    case 1:
    case 2: return {"addNoise(Uniform)", [](I& i) { i.addNoise(Magick::UniformNoise); }};
    case 3:
    case 4: return {"blur(1, 0.5)", [](I& i) { i.blur(1, 0.5); }};
    case 5: return {"quantize(8 colours, no dither)", [](I& i) {
                i.quantizeColors(8);
                i.quantizeDither(false);
                i.quantize();
            }};
    case 6: return {"solarize(50%)", [](I& i) { i.solarize(50); }};
    case 7: return {"sample(1/10) + sample(x10)", [](I& i) {
                i.sample(Magick::Geometry(400, 300));
                i.sample(Magick::Geometry(4000, 3000));
            }};
    case 8: return {"swirl(90)", [](I& i) { i.swirl(90); }};
    case 9: return {"implode(0.5)", [](I& i) { i.implode(0.5); }};
    case 10:
    case 18: return {"wave(25, 150)", [](I& i) { i.wave(25, 150); }};
    case 11: return {"border(512 x 512)", [](I& i) { i.border(Magick::Geometry(512, 512)); }};
    case 12: return {"emboss(1)", [](I& i) { i.emboss(1, 0.5); }};
    case 13: return {"quantize(2 greys, dither)", [](I& i) {
                i.quantizeColorSpace(Magick::GRAYColorspace);
                i.quantizeColors(2);
                i.quantizeDither(true);
                i.quantize();
            }};
    case 14: return {"roll(100, 100)", [](I& i) { i.roll(100, 100); }};
    case 15: return {"read(gradient:)", [](I& i) {
                i.size(Magick::Geometry(4000, 3000));
                i.read("gradient:black-white");
            }};
    case 16: return {"convolve(3 x 3)", [](I& i) {
                const double k[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
                i.convolve(3, k);
            }};
    case 17: return {"medianFilter(2)", [](I& i) { i.medianFilter(2); }};
    case 19:
    case 20:
    case 25: return {"medianFilter(1)", [](I& i) { i.medianFilter(1); }};
    case 21:
    case 22: return {"medianFilter(1) twice", [](I& i) {
                i.medianFilter(1);
                i.medianFilter(1);
            }};
    case 23: return {"edge(1)", [](I& i) { i.edge(1); }};
    case 24: return {"oilPaint(2)", [](I& i) { i.oilPaint(2); }};
    case 26: return {"scale(50%)", [](I& i) { i.scale(Magick::Geometry(2000, 1500)); }};
    default: return {"", [](I&) {}};
    }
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

    std::printf("| # | effect | ours (ms) | GraphicsMagick operation | GM (ms) | ratio |\n");
    std::printf("|---|---|---:|---|---:|---:|\n");
    bool slow = false;
    for (const EffectInfo& e : EffectList(photo.size())) {
        if (!only.isEmpty() && !only.contains(e.number))
            continue;
        std::array<int, 3> values{e.parameters[0].start, e.parameters[1].start, e.parameters[2].start};
        if (e.number == 3 || e.number == 4)
            values[0] = e.number == 3 ? 0 : 1;
        if (e.number == 14)
            values = {100, 100, 0};
        QImage work;
        const double ours = BestMs(repeats, [&] { work = photo.copy(); }, [&] { RunEffect(e.number, work, values, random); });
        const Counterpart other = CounterpartOf(e.number);
        Magick::Image magick;
        const double theirs = BestMs(repeats, [&] { magick = photoMagick; magick.modifyImage(); }, [&] { other.run(magick); });
        const double ratio = ours / theirs;
        slow = slow || ratio > 2.0;
        std::printf("| %d | %s | %.0f | %s | %.0f | %.2f |\n", e.number, e.name.toUtf8().constData(), ours, other.name, theirs, ratio);
        std::fflush(stdout);
    }
    return slow ? 1 : 0;
}
