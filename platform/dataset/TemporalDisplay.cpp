/*
 * Turns dates and times into text through two replaceable formatters held in one program-wide
 * object, and falls back to the locale's short form where a formatter is empty.
 */
#include "platform/dataset/TemporalDisplay.h"

#include <QLocale>

namespace prismara::dataset {
namespace {

TemporalDisplay& Current()
{
    // Built on first use, so it exists even when another file's static initialiser sets it.
    static TemporalDisplay display;
    return display;
}

} // namespace

void SetTemporalDisplay(TemporalDisplay display)
{
    Current() = std::move(display);
}

QString DisplayDate(const QDate& date)
{
    const TemporalDisplay& d = Current();
    return d.date ? d.date(date) : QLocale().toString(date, QLocale::ShortFormat);
}

QString DisplayTime(const QTime& time)
{
    const TemporalDisplay& d = Current();
    return d.time ? d.time(time) : QLocale().toString(time, QLocale::ShortFormat);
}

QString DisplayDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    if (value.time() == QTime(0, 0))
        return DisplayDate(value.date());
    return DisplayDate(value.date()) + u' ' + DisplayTime(value.time());
}

} // namespace prismara::dataset
