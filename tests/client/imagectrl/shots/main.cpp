// Opens one picture dialog in one language, fills it as an operator would
// (a page scanned from SANE's test device, a picture in the viewer with a
// selection), and saves a picture of the window.
//   PicturesShots --lang ar|en --window scan|viewer|viewermenu|camera|nocamera --out FILE
// The camera windows use a scripted camera playing the sample photo.

#include "client/imagectrl/camera/CamCaptureForm.h"
#include "client/imagectrl/scanner/ScanForm.h"
#include "client/imagectrl/viewer/FormEditImage.h"
#include "client/imagectrl/viewer/ZSImage.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/core/AppPaths.h"
#include "framework/ui/Headless.h"
#include "platform/devices/camera/ScriptedCameraSource.h"
#include "tests/support/SaneTestBackend.h"

#include <QApplication>
#include <QMenu>
#include <QComboBox>
#include <QCommandLineParser>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace prismara;

namespace {

// Paints a 480 x 600 portrait in code, so no image file is needed. It serves both as the scripted
// camera's frame and as the picture opened in the viewer.
QImage samplePhoto()
{
    QImage image(480, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(90, 140, 200));
    sky.setColorAt(1, QColor(230, 220, 200));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(60, 60, 90));
    // The shape reaches down to 380 + 260 = 640, past the picture's 600, so its lower rounded
    // corners are cut off and only the shoulders show.
    painter.drawRoundedRect(90, 380, 300, 260, 120, 120);
    painter.setBrush(QColor(224, 180, 150));
    painter.drawEllipse(150, 140, 180, 230);
    painter.setBrush(QColor(50, 35, 30));
    // Qt counts these angles in sixteenths of a degree: 180 * 16 is a half turn from three
    // o'clock, which fills the upper half of the ellipse.
    painter.drawChord(140, 110, 200, 150, 0, 180 * 16);
    return image;
}

// Returns the program's exit code: 0 when the picture was saved, 1 when it was not.
int shoot(QWidget& window, const QString& out)
{
    window.show();
    // Runs the event loop instead of just sleeping, so that layout, painting and timers get their
    // turn before the grab.
    QTest::qWait(400);
    return window.grab().save(out) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    UseSaneTestBackend();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"lang", "ar or en", "lang", "en"}, {"window", "scan, viewer, viewermenu, camera or nocamera", "window", "scan"},
                       {"out", "PNG file", "out"}});
    parser.process(app);
    SetHeadless(true);
    // Declared before the forms, so it outlives them; the folder is removed when main returns.
    QTemporaryDir home;
    SetAppFolderForTesting(home.path());
    // Set before a form is built, so that it is laid out in this direction from the start.
    // Anything but "ar" gives left to right.
    QApplication::setLayoutDirection(parser.value("lang") == "ar" ? Qt::RightToLeft : Qt::LeftToRight);

    if (parser.value("window") == "scan") {
        TScanForm form;
        form.show();
        // Exit code 2 means the device was not ready within 10 seconds; 3, below, that no page
        // came within 30.
        if (!QTest::qWaitFor([&] { return form.DeviceReady(); }, 10000))
            return 2;
        form.CbMode()->setCurrentText("Color");
        form.SeResolution()->setValue(75);
        form.SetExtraOptions({{"test-picture", "Color pattern"}, {"read-return-value", "Default"}});
        form.BtnScan()->click();
        // Both conditions are needed: a scan that ends without a page must not be photographed, so
        // it runs into the time limit instead.
        if (!QTest::qWaitFor([&] { return !form.Scanning() && form.Pages().count() > 0; }, 30000))
            return 3;
        return shoot(form, parser.value("out"));
    }
    if (parser.value("window") == "camera" || parser.value("window") == "nocamera") {
        const auto behaviour = parser.value("window") == "camera" ? devices::ScriptedCameraSource::Behaviour::Frames
                                                                  : devices::ScriptedCameraSource::Behaviour::NoCamera;
        // The factory has to be in place before the form is built. It captures behaviour by value
        // and makes a new source on each call.
        devices::SetCameraFactory([behaviour] {
            return std::make_unique<devices::ScriptedCameraSource>(QList<QImage>{samplePhoto()}, behaviour, 40);
        });
        TCamCaptureForm form;
        return shoot(form, parser.value("out"));
    }
    // Reached for "viewer", "viewermenu" and any window name not handled above.
    const QString photo = home.filePath("photo.png");
    samplePhoto().save(photo);
    TFormEditImage form{QString(), QString()};
    form.AddAndShow(photo);
    form.show();
    QTest::qWait(100);
    if (parser.value("window") == "viewermenu") {
        // The right-click menu is a window of its own: drawn onto the shot.
        QMenu* menu = form.PopupMenu();
        // The menu opens at the middle of the picture area; popup wants screen coordinates and,
        // unlike exec, returns at once, so the code can go on to take the shot.
        const QPoint at = form.ZSImage()->mapToGlobal(form.ZSImage()->rect().center());
        menu->popup(at);
        QTest::qWait(400);
        QPixmap shot = form.grab();
        QPainter painter(&shot);
        // Both positions are on the screen, so their difference is the menu's place within the
        // shot: a form at (100, 50) and a menu at (300, 250) give (200, 200).
        painter.drawPixmap(menu->pos() - form.pos(), menu->grab());
        // The painter must let go of the pixmap before it is saved.
        painter.end();
        return shot.save(parser.value("out")) ? 0 : 1;
    }
    // The selection tool is switched on first, then its frame is set.
    form.SelResizeableBtn()->click();
    const QRect canvas = form.ZSImage()->CanvasBitmapRect();
    // The frame is half as wide as the picture and centred across it: on a canvas 400 wide it
    // starts 100 from the left and is 200 wide.
    form.ZSImage()->SetSelectionFrame(QRect(canvas.left() + canvas.width() / 4, canvas.top() + 40,
                                            canvas.width() / 2, canvas.height() / 2));
    return shoot(form, parser.value("out"));
}
