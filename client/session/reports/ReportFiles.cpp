/*
 * Copies the report files built into the program as resources to the Reports folder.
 * InstallReportFiles walks the names that ShippedReportFiles lists, skips those already on disk
 * and writes the rest one by one, so one failed file does not stop the others.
 */
#include "client/session/reports/ReportFiles.h"

#include "framework/core/AppPaths.h"
#include "framework/core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

static void InitReportResources()
{
    // The macro has to expand outside any namespace, which is why this wrapper is a global
    // function.
    Q_INIT_RESOURCE(reports);
}

namespace prismara {

namespace {
const QString kResourceFolder = QStringLiteral(":/reports/");
}

QStringList ShippedReportFiles()
{
    InitReportResources();
    return QDir(kResourceFolder).entryList(QDir::Files, QDir::Name);
}

QStringList InstallReportFiles()
{
    QStringList written;
    const QString folder = ReportsFolder();
    for (const QString& name : ShippedReportFiles()) {
        const QString target = folder + name;
        if (QFileInfo::exists(target))
            continue;
        QDir().mkpath(folder);
        QFile source(kResourceFolder + name);
        QFile out(target);
        // NewOnly: a copy that appeared meanwhile is never replaced.
        const bool created = source.open(QIODevice::ReadOnly) && out.open(QIODevice::NewOnly | QIODevice::WriteOnly);
        // flush() brings a full disk to light before the name counts as written. Only a file
        // created here is removed on failure; one that was already there stays.
        if (!created || out.write(source.readAll()) != source.size() || !out.flush()) {
            WriteLogLine(QStringLiteral("InstallReportFiles: %1: %2").arg(target, out.errorString()));
            out.close();
            if (created)
                out.remove();
            continue;
        }
        out.close();
        out.setPermissions(out.permissions() | QFileDevice::WriteOwner);
        written << name;
    }
    return written;
}

QString LocalizedReportName(const QString& arabicName, bool rightToLeft)
{
    return rightToLeft ? arabicName : QStringLiteral("e") + arabicName;
}

} // namespace prismara
