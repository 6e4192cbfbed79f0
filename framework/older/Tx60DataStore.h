#pragma once
// A register of (control, property) pairs under a section name. It never
// reads or writes the registered values; its users do.
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

namespace prismara {

class Tx60DataStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString SectionName READ SectionName WRITE setSectionName)
    Q_PROPERTY(QString About READ About WRITE setAbout STORED false)

public:
    struct Entry {
        QPointer<QObject> control;
        const QObject* key = nullptr; // identity, still valid while it is being destroyed
        QString propertyName;
        QMetaType type;
    };

    explicit Tx60DataStore(QObject* owner = nullptr);

    // Registers a property of a simple kind (integers, characters,
    // enumerations and Booleans, floating point, texts); any other kind, or a
    // property the control does not have, is refused with an error box and
    // the silent abort. Duplicates are allowed.
    void AddControl(QObject* control, const QString& propertyName);
    // Removes the first entry whose control has that name (ignoring case).
    void RemoveControl(const QString& name);
    int IndexOf(const QString& name) const;

    int Count() const { return int(entries_.size()); }
    const Entry& EntryAt(int index) const { return entries_.at(index); }

    QString SectionName() const { return sectionName_; }
    void setSectionName(const QString& name);
    QString About() const;
    void setAbout(const QString&) {}

private:
    void ControlDestroyed(QObject* control);

    QList<Entry> entries_;
    QString sectionName_;
};

} // namespace prismara
