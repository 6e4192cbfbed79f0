/*
 * Declares a table whose stored rows, edit buffer and state are separate, so an edit can be
 * dropped without touching the rows. Fields are defined first, then rows are added and open()
 * makes the values readable through value(). The navigation methods all reduce to moveTo(), which
 * posts an open edit and keeps the index in range.
 */
#pragma once
#include "framework/controls/db/Tx11DataSource.h"

#include <QStringList>
#include <QVector>
#include <functional>

namespace prismara {

// A small table held in memory behind the data-aware controls: for forms
// that edit local lists, for the gallery, and for tests.
class Tx11MemoryDataSource : public Tx11DataSource {
    Q_OBJECT
public:
    explicit Tx11MemoryDataSource(QObject* parent = nullptr);

    // largeInteger: an integer field of 64-bit values.
    void addField(const QString& name, TxFieldKind kind, bool largeInteger = false);
    // Compares names without regard to case, as column() does. addField() records the mark for
    // Integer fields alone.
    bool isLargeInteger(const QString& name) const override;
    void addRow(const QVector<QVariant>& values);
    void open();
    void close();
    // Counts stored rows, so a record being inserted joins the count when post() appends it.
    int recordCount() const override { return int(m_rows.size()); }
    int recNo() const { return m_current; } // 0-based, -1 when empty
    QVariant valueAt(int row, const QString& field) const;
    void setReadOnly(bool on) { m_readOnly = on; }
    void setClientDataSet(bool on) { m_client = on; }
    // What applyUpdates does (a client dataset sends its changes here).
    void setApplyHandler(std::function<void()> handler) { m_apply = std::move(handler); }

    TxDataState state() const override { return m_state; }
    // Depends on the read-only flag alone, not on whether the table is open.
    bool canModify() const override { return !m_readOnly; }
    bool isEmpty() const override { return m_rows.isEmpty(); }
    bool hasField(const QString& name) const override { return column(name) >= 0; }
    TxFieldKind fieldKind(const QString& name) const override;
    QVariant value(const QString& name) const override;
    void setValue(const QString& name, const QVariant& value) override;
    void first() override { moveTo(0); }
    // On row 0 this asks for -1, which moveTo() clamps back to 0.
    void prior() override { moveTo(m_current - 1); }
    void next() override { moveTo(m_current + 1); }
    void last() override { moveTo(int(m_rows.size()) - 1); }
    void append() override;
    void edit() override;
    void post() override;
    void cancel() override;
    void deleteRecord() override;
    bool locate(const QString& field, const QVariant& value) override;
    bool isClientDataSet() const override { return m_client; }
    void applyUpdates() override;

private:
    // Gives the index of the first field with that name, ignoring case, or -1.
    int column(const QString& name) const;
    void requireActive() const;
    // Ends an open edit by posting it, not by cancelling it.
    void checkBrowse();
    void moveTo(int row);
    void setState(TxDataState s);

    QStringList m_names;
    QVector<TxFieldKind> m_kinds;
    QStringList m_largeIntegers;
    QVector<QVector<QVariant>> m_rows;
    // Holds the record being edited or inserted; its content has meaning only in those two states.
    QVector<QVariant> m_buffer;
    // Index into m_rows, -1 while there are none.
    int m_current = -1;
    TxDataState m_state = TxDataState::Inactive;
    bool m_readOnly = false;
    bool m_client = false;
    std::function<void()> m_apply;
};

} // namespace prismara
