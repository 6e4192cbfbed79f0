#pragma once
#include "framework/controls/db/Tx11DataSource.h"

#include <QPointer>
#include <functional>

namespace prismara {

// Binds one control to one field of a data source: shows the field when the
// record or state changes, writes the control's pending edit when the source
// asks (before a post) and when the control says so. Drops the source when
// the source is destroyed.
class Tx11FieldLink : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> show;          // read the field into the control
        std::function<void()> writePending;  // write the control's edit, if any
    };
    Tx11FieldLink(QObject* control, Hooks hooks);

    Tx11DataSource* dataSource() const { return m_source; }
    void setDataSource(Tx11DataSource* source);
    QString field() const { return m_field; }
    void setField(const QString& field);

    bool active() const;                 // bound, open, and the field exists
    TxFieldKind kind() const;
    QVariant value() const;
    QString text() const;
    // Puts the source into edit mode when browsing; false (and nothing more)
    // when the source refuses, with the reason in `error`.
    bool ensureEditing(QString* error = nullptr);
    // ensureEditing, then the value. Throws what the source throws.
    void write(const QVariant& value);
    // True while this link writes, so the control ignores its own echo.
    bool writing() const { return m_writing; }

private:
    void refresh();
    Hooks m_hooks;
    QPointer<Tx11DataSource> m_source;
    QString m_field;
    bool m_writing = false;
};

} // namespace prismara
