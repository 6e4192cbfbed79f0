/*
 * Makes the display label of a scanner and tells from a source's name whether it feeds several
 * pages.
 */
#include "platform/devices/scanner/ScanTypes.h"

#include <QRegularExpression>

namespace prismara::devices {

QString ScannerDevice::displayText() const
{
    // Without vendor and model only the joining space is left; trimming it makes the label empty,
    // so the name stands alone.
    const QString label = QStringList{vendor, model}.join(QLatin1Char(' ')).trimmed();
    return label.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(label, name);
}

bool IsFeederSource(const QString& source)
{
    // "adf" must stand as a whole word, while "feeder" and "duplex" match anywhere, in any letter
    // case.
    static const QRegularExpression feeder(QStringLiteral("feeder|\\badf\\b|duplex"),
                                           QRegularExpression::CaseInsensitiveOption);
    return feeder.match(source).hasMatch();
}

} // namespace prismara::devices
