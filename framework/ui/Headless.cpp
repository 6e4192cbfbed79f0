/*
 * Decides whether a modal box may open, from a process-wide switch, the application object, the
 * platform plugin and the calling thread.
 */
#include "framework/ui/Headless.h"

#include <QApplication>
#include <QThread>

#include <atomic>

namespace prismara {

namespace {
std::atomic<bool> g_headless{false};
}

void SetHeadless(bool headless)
{
    g_headless.store(headless);
}

bool IsHeadless()
{
    if (g_headless.load())
        return true;
    // The cast also fails for a plain QCoreApplication, so console programs count as headless
    // before the platform name is asked for.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

bool CanShowModalBoxes()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    return !IsHeadless();
}

} // namespace prismara
