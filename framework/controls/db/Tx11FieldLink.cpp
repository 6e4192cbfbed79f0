/*
 * Joins one control to one field in both directions. Signals from the source lead to refresh(),
 * which runs the show hook, while write() carries a value back through ensureEditing() and
 * setValue(). Both directions share m_writing, which mutes refresh() while the link itself causes
 * the signals. The readers go through active(), so an unbound link, a closed source or an unknown
 * field gives an empty result.
 */
#include "framework/controls/db/Tx11FieldLink.h"

#include <exception>

namespace prismara {

Tx11FieldLink::Tx11FieldLink(QObject* control, Hooks hooks) : QObject(control), m_hooks(std::move(hooks)) {}

void Tx11FieldLink::setDataSource(Tx11DataSource* source)
{
    if (m_source == source)
        return;
    // Without this the old source would go on driving refresh(), and setting A, B, then A again
    // would connect A twice.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &Tx11DataSource::dataChanged, this, &Tx11FieldLink::refresh);
        connect(source, &Tx11DataSource::stateChanged, this, &Tx11FieldLink::refresh);
        connect(source, &Tx11DataSource::updateRecordRequested, this, [this] {
            if (m_hooks.writePending)
                m_hooks.writePending();
        });
        // QPointer is already null when destroyed is emitted, so this refresh() finds the link
        // inactive.
        connect(source, &QObject::destroyed, this, [this] { refresh(); });
    }
    refresh();
}

void Tx11FieldLink::setField(const QString& field)
{
    m_field = field;
    refresh();
}

bool Tx11FieldLink::active() const
{
    return m_source && m_source->isActive() && !m_field.isEmpty() && m_source->hasField(m_field);
}

TxFieldKind Tx11FieldLink::kind() const
{
    return active() ? m_source->fieldKind(m_field) : TxFieldKind::Other;
}

QVariant Tx11FieldLink::value() const
{
    return active() ? m_source->value(m_field) : QVariant();
}

QString Tx11FieldLink::text() const
{
    return active() ? m_source->displayText(m_field) : QString();
}

bool Tx11FieldLink::ensureEditing(QString* error)
{
    if (!active())
        return false;
    if (m_source->isEditing())
        return true;
    try {
        if (!m_source->canModify())
            throw std::runtime_error("Cannot modify a read-only dataset");
        // Entering edit mode can emit stateChanged; the flag keeps refresh() from replacing the
        // control's unsaved input with the stored value.
        m_writing = true;
        m_source->edit();
        m_writing = false;
    } catch (const std::exception& e) {
        m_writing = false;
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return m_source->isEditing();
}

void Tx11FieldLink::write(const QVariant& value)
{
    QString error;
    // The text is still empty when the link is inactive, hence the general message.
    if (!ensureEditing(&error))
        throw std::runtime_error(error.isEmpty() ? std::string("The record cannot be edited")
                                                 : error.toStdString());
    m_writing = true;
    try {
        m_source->setValue(m_field, value);
    } catch (...) {
        // Reset before rethrowing, or the link would ignore later changes of the source.
        m_writing = false;
        throw;
    }
    m_writing = false;
}

void Tx11FieldLink::refresh()
{
    if (!m_writing && m_hooks.show)
        m_hooks.show();
}

} // namespace prismara
