#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

namespace prismara {

enum class TxFieldKind { Text, Integer, Float, Boolean, Other };
enum class TxDataState { Inactive, Browse, Edit, Insert };

// What the data-aware controls bind to: one dataset with a current record,
// its state and its change notices. A client dataset is bound through a
// small adapter; Tx11MemoryDataSource holds a table of its own.
//
// Every operation may throw std::exception on a refused action (post of a bad
// record, delete on an empty set); the controls report such errors.
class Tx11DataSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual TxDataState state() const = 0;
    bool isActive() const { return state() != TxDataState::Inactive; }
    bool isEditing() const { return state() == TxDataState::Edit || state() == TxDataState::Insert; }
    virtual bool canModify() const { return true; }
    virtual bool isEmpty() const = 0;
    virtual int recordCount() const = 0;

    virtual bool hasField(const QString& name) const = 0; // letter case ignored
    virtual TxFieldKind fieldKind(const QString& name) const = 0;
    // An integer field that holds 64-bit values (32-bit ones otherwise).
    virtual bool isLargeInteger(const QString& name) const
    {
        Q_UNUSED(name);
        return false;
    }
    virtual QVariant value(const QString& name) const = 0;
    // The field's text as a control shows it.
    virtual QString displayText(const QString& name) const;
    virtual void setValue(const QString& name, const QVariant& value) = 0;

    virtual void first() = 0;
    virtual void prior() = 0;
    virtual void next() = 0;
    virtual void last() = 0;
    virtual void append() = 0;
    virtual void edit() = 0;
    virtual void post() = 0;
    virtual void cancel() = 0;
    virtual void deleteRecord() = 0;
    virtual void refresh() {}
    virtual bool locate(const QString& field, const QVariant& value) = 0;

    // Client datasets send their changes to the server; others have none.
    virtual bool isClientDataSet() const { return false; }
    // Applies the pending changes; throws with the server's message on failure.
    virtual void applyUpdates() {}

    // Writes the pending edits of the bound controls, then posts; false (and
    // no post) when a control refused its edit.
    bool postWithControls();
    // Asks the bound controls to write their pending edits into the fields;
    // false when one of them refused (it has shown why).
    bool updateRecord();
    // Called by a control whose pending edit cannot go into its field.
    void refuseRecordUpdate() { m_updateRefused = true; }

signals:
    void stateChanged();   // inactive/browse/edit/insert
    void dataChanged();    // the current record or the rows changed
    void updateRecordRequested();

private:
    bool m_updateRefused = false;
};

} // namespace prismara
