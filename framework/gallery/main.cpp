// PrismaraGallery: opens the framework's controls in Arabic or English.
//   PrismaraGallery [--lang ar|en] [--page N] [--screenshot FILE.png]
// With --screenshot the window is saved to FILE.png once shown, and the
// program ends.
#include "GalleryWindow.h"

#include "framework/controls/FontMap.h"
#include "framework/controls/Tx11PageControl.h"
#include "framework/skin/Restyle.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("PrismaraGallery");
    QApplication::setFont(prismara::MappedFont("Tahoma", 9));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption lang("lang", "Interface language: ar or en.", "lang", "en");
    QCommandLineOption page("page", "Page to show first (0-based).", "page", "0");
    QCommandLineOption shot("screenshot", "Save the window to this PNG and quit.", "file");
    parser.addOptions({lang, page, shot});
    parser.process(app);

    const bool arabic = parser.value(lang).compare("ar", Qt::CaseInsensitive) == 0;
    QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);

    prismara::GalleryWindow window;
    window.setLayoutDirection(QApplication::layoutDirection());
    window.pages()->setActivePageIndex(parser.value(page).toInt());
    // As a work window does just before it opens: the current theme.
    prismara::ApplyFormStyle(&window, false);
    window.show();

    if (parser.isSet(shot)) {
        const QString file = parser.value(shot);
        QTimer::singleShot(700, &window, [&window, file] {
            const bool saved = window.grab().save(file, "PNG");
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
