#include "framework/older/Q60Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <stdexcept>

namespace prismara {

void Q60RaiseSilentAbort()
{
    throw Q60SilentAbort();
}

bool Q60IsArabicUi()
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

QString Q60AppFolder()
{
    QString dir = qEnvironmentVariable("PRISMARA_HOME");
    if (dir.isEmpty()) dir = QCoreApplication::applicationDirPath();
    dir = QDir::fromNativeSeparators(dir);
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

QString Q60LogFileName()
{
    return Q60AppFolder() + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".LOG";
}

QString Q60ReadIni(const QString& section, const QString& key, const QString& def)
{
    QSettings ini(Q60AppFolder() + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".ini",
                  QSettings::IniFormat);
    return ini.value(section + '/' + key, def).toString();
}

void Q60WriteIni(const QString& section, const QString& key, const QString& value)
{
    QSettings ini(Q60AppFolder() + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".ini",
                  QSettings::IniFormat);
    ini.setValue(section + '/' + key, value);
}

} // namespace prismara
