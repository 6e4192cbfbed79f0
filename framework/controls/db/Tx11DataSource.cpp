/*
 * Builds display text and the write-back of bound controls on the virtual calls each data source
 * supplies.
 */
#include "framework/controls/db/Tx11DataSource.h"

namespace prismara {

QString Tx11DataSource::displayText(const QString& name) const
{
    const QVariant v = value(name);
    if (v.isNull())
        return QString();
    if (fieldKind(name) == TxFieldKind::Boolean)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

bool Tx11DataSource::updateRecord()
{
    m_updateRefused = false;
    // Controls refuse by setting the flag during this emit, so their slots must be connected
    // directly, not queued.
    emit updateRecordRequested();
    const bool refused = m_updateRefused;
    m_updateRefused = false;
    return !refused;
}

bool Tx11DataSource::postWithControls()
{
    if (!updateRecord())
        return false;
    if (isEditing())
        post();
    return true;
}

} // namespace prismara
