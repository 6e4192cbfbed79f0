#pragma once
#include "framework/controls/Tx11LookupCombo.h"
#include "framework/controls/db/Tx11FieldLink.h"

#include <QPointer>

namespace prismara {

class Tx60DataStore;

// The older lookup combo: one list of item texts with a parallel list of
// codes (`_Values`), the framework lookup combo's keyboard for fast entry,
// and `Data` as the code of the item shown. The items are the same in both
// languages.
class Tx60CustomLookupCombo : public Tx11CustomLookupCombo {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE setItems)
    Q_PROPERTY(QObject* _DataStore READ DataStoreObject WRITE setDataStoreObject)
public:
    explicit Tx60CustomLookupCombo(QWidget* parent = nullptr);

    // The store the combo's "Data" is registered with (cleared when the
    // store is destroyed).
    Tx60DataStore* DataStore() const { return m_store; }
    void setDataStore(Tx60DataStore* store);

    QStringList Items() const { return Items_e(); }
    void setItems(const QStringList& items);
    // Items and codes together.
    void setEntries(const QStringList& items, const QStringList& values);

    // The position of the item shown that has no code because `_Values` is
    // shorter than the items; -1 when the item has one or nothing is shown.
    int itemWithoutCode() const;
    // The error text for such an item.
    static QString MissingCodeText(int index);

private:
    QObject* DataStoreObject() const;
    void setDataStoreObject(QObject* store);
    QPointer<Tx60DataStore> m_store;
};

// The data-aware form: keeps a dataset field in step with the chosen code.
// The field is written when a choice is made from the list or the control is
// left (and before the record is posted), not while the user types. Esc
// takes back the text and, when the field was written since the combo got
// the focus, the field's value too. An item without a code is reported and
// never written.
class Tx60DBFixedLookupCombo : public Tx60CustomLookupCombo {
    Q_OBJECT
    Q_PROPERTY(QString _DataField READ DataField WRITE setDataField)
public:
    explicit Tx60DBFixedLookupCombo(QWidget* parent = nullptr);

    Tx11DataSource* DataSource() const { return m_link->dataSource(); }
    void setDataSource(Tx11DataSource* source) { m_link->setDataSource(source); }
    QString DataField() const { return m_link->field(); }
    void setDataField(const QString& field) { m_link->setField(field); }

    // The user changed the entry and it is not in the field yet.
    bool isModified() const { return m_pending; }
    // Writes a pending entry into the field; false (after the error box)
    // when it cannot be written.
    bool updateRecord();

    void RestoreText() override;

protected:
    void userChanged() override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    Tx11FieldLink* m_link;
    bool m_pending = false;
    bool m_wroteSinceEntry = false;
    QVariant m_entryValue;
};

} // namespace prismara
