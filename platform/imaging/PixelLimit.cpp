/*
 * Holds one pixel limit for the process and measures sizes against it. PixelLimit takes the
 * override if there is one, else the environment value, and the check and the message both ask it.
 */
#include "platform/imaging/PixelLimit.h"

#include <QtGlobal>

#include <atomic>

namespace prismara::imaging {

namespace {

// Zero means no override.
std::atomic<qint64> g_override{0};

qint64 limitFromEnvironment()
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable("PRISMARA_MAX_PICTURE_PIXELS").trimmed().toLongLong(&ok);
    // An unset variable, text that is not a whole number, zero and negative values all give the
    // default.
    return ok && value > 0 ? value : kDefaultPixelLimit;
}

} // namespace

qint64 PixelLimit()
{
    const qint64 set = g_override.load();
    if (set > 0)
        return set;
    // Read once, at the first call without an override; later changes to the variable go
    // unnoticed.
    static const qint64 fromEnvironment = limitFromEnvironment();
    return fromEnvironment;
}

void SetPixelLimit(qint64 pixels)
{
    g_override.store(pixels > 0 ? pixels : 0);
}

bool WithinPixelLimit(QSize size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    // Multiplied in 64 bits: 50000 x 50000 is 2,500,000,000, too large for an int.
    return qint64(size.width()) * qint64(size.height()) <= PixelLimit();
}

QString PixelLimitMessage(QSize size, const QString& name)
{
    const QString rest = QStringLiteral("is %1 x %2 pixels; pictures of more than %3 pixels are not opened.")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(PixelLimit());
    return name.isEmpty() ? QStringLiteral("The picture ") + rest : QStringLiteral("\"%1\" %2").arg(name, rest);
}

} // namespace prismara::imaging
