/*
 * Keeps a list of control and property pairs, checking on entry that the property exists and has a
 * simple type. Each registered control's destroyed signal leads back here, so its entries leave
 * the list with it. Lookup and removal by name go through the same linear search.
 */
#include "framework/older/Tx60DataStore.h"

#include "framework/older/Q60.h"

#include <QMetaProperty>

namespace prismara {

namespace {
bool IsAcceptedKind(const QMetaProperty& property)
{
    // Tested first, because an enumeration has its own meta type id, which the list below does not
    // hold.
    if (property.isEnumType()) return true;
    switch (property.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::QChar: case QMetaType::Char16: case QMetaType::Char32:
    case QMetaType::Double: case QMetaType::Float:
    case QMetaType::QString: case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}
} // namespace

Tx60DataStore::Tx60DataStore(QObject* owner) : QObject(owner)
{
    setSectionName(QString());
}

QString Tx60DataStore::About() const
{
    return QString::fromLatin1(kQ60About);
}

void Tx60DataStore::setSectionName(const QString& name)
{
    // An empty name is replaced by the parent's object name as it is at this moment; renaming the
    // parent later does not change the section. Without a parent the name stays empty.
    sectionName_ = name.isEmpty() && parent() ? parent()->objectName() : name;
}

void Tx60DataStore::AddControl(QObject* control, const QString& propertyName)
{
    if (!control) return;
    const QMetaObject* meta = control->metaObject();
    const int index = meta->indexOfProperty(propertyName.toLatin1().constData());
    // The index is tested first, since only a valid one may be looked up. A refusal leaves by the
    // abort, so nothing is appended.
    if (index < 0 || !IsAcceptedKind(meta->property(index)))
        ShowErrorMsgAbort(objectName() + QStringLiteral(".AddControl ()\n") + control->objectName() + '.'
                          + propertyName + QStringLiteral(": not of accepted data type."));
    entries_.append({control, control, propertyName, meta->property(index).metaType()});
    // One connection per control is enough even for several properties, because ControlDestroyed
    // removes every entry with that key. It compares key, as the QPointer is already null when
    // destroyed is emitted.
    connect(control, &QObject::destroyed, this, &Tx60DataStore::ControlDestroyed, Qt::UniqueConnection);
}

void Tx60DataStore::RemoveControl(const QString& name)
{
    const int index = IndexOf(name);
    if (index >= 0) entries_.removeAt(index);
}

int Tx60DataStore::IndexOf(const QString& name) const
{
    for (int i = 0; i < entries_.size(); ++i) {
        const QObject* control = entries_[i].control;
        if (control && control->objectName().compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

void Tx60DataStore::ControlDestroyed(QObject* control)
{
    // Every entry of the control goes: none may outlive it.
    entries_.removeIf([control](const Entry& e) { return e.key == control; });
}

} // namespace prismara
