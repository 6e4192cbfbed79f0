/*
 * Swaps Qt's own Arabic translators in and out of the application. Each call first removes what an
 * earlier call installed, so repeated calls don't stack duplicates. The translators are owned here
 * because installTranslator() only keeps a pointer.
 */
#include "client/app/QtTranslations.h"

#include "framework/core/Log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace prismara {

namespace {
std::vector<std::unique_ptr<QTranslator>>& Installed()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}
} // namespace

bool UseQtTranslations(bool arabic)
{
    for (const auto& t : Installed())
        QCoreApplication::removeTranslator(t.get());
    Installed().clear();
    if (!arabic)
        return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* module : {"qtbase", "qtmultimedia"}) {
        auto translator = std::make_unique<QTranslator>();
        // A missing file drops only its own module: with qtbase_ar loaded and qtmultimedia_ar
        // absent, the answer is still true.
        if (!translator->load(QStringLiteral("%1_ar").arg(QLatin1String(module)), folder)) {
            WriteLogLine(QStringLiteral("Qt translations: no %1_ar in %2").arg(QLatin1String(module), folder));
            continue;
        }
        QCoreApplication::installTranslator(translator.get());
        Installed().push_back(std::move(translator));
    }
    return !Installed().empty();
}

} // namespace prismara
