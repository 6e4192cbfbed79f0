#pragma once

// Points SANE at a private configuration folder whose dll.conf names only
// the "test" backend, so tests scan from its virtual devices "test:0" and
// "test:1" and never reach real hardware. Call before the first SANE call
// of the process (SANE reads the folder once, when it starts).

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

inline void UseSaneTestBackend()
{
    static QTemporaryDir config;
    static const bool once = [] {
        QFile dll(config.filePath(QStringLiteral("dll.conf")));
        if (!dll.open(QIODevice::WriteOnly))
            return false;
        dll.write("test\n");
        dll.close();
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(config.path()));
        return true;
    }();
    Q_UNUSED(once);
}
