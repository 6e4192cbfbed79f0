/*
 * Implements an editable table as a list of rows, a current index and one edit buffer. edit() and
 * append() fill the buffer, setValue() changes it, and post() copies it into the rows, while
 * cancel() leaves the rows as they were. Moving or searching posts an open edit first. Data is put
 * in place before the state changes, because listeners to stateChanged may read values at once.
 */
#include "framework/controls/db/Tx11MemoryDataSource.h"

#include <stdexcept>

namespace prismara {

Tx11MemoryDataSource::Tx11MemoryDataSource(QObject* parent) : Tx11DataSource(parent) {}

void Tx11MemoryDataSource::addField(const QString& name, TxFieldKind kind, bool largeInteger)
{
    // Names and kinds are parallel lists: the position of a name is its column in m_kinds and in
    // each row.
    m_names << name;
    m_kinds << kind;
    if (largeInteger && kind == TxFieldKind::Integer)
        m_largeIntegers << name;
}

bool Tx11MemoryDataSource::isLargeInteger(const QString& name) const
{
    return m_largeIntegers.contains(name, Qt::CaseInsensitive);
}

void Tx11MemoryDataSource::addRow(const QVector<QVariant>& values)
{
    QVector<QVariant> row = values;
    // Pads a short row with null values and cuts a long one, so column indexes fit. The width
    // comes from the fields known now, so fields are added before rows.
    row.resize(m_names.size());
    m_rows << row;
    if (m_current < 0)
        m_current = 0;
    if (isActive())
        emit dataChanged();
}

void Tx11MemoryDataSource::open()
{
    // Reopening goes back to the first row; -1 marks an empty table.
    m_current = m_rows.isEmpty() ? -1 : 0;
    setState(TxDataState::Browse);
    emit dataChanged();
}

void Tx11MemoryDataSource::close()
{
    // An open edit is not posted here, so its buffer does not reach the rows.
    setState(TxDataState::Inactive);
    emit dataChanged();
}

int Tx11MemoryDataSource::column(const QString& name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Tx11MemoryDataSource::requireActive() const
{
    if (!isActive())
        throw std::runtime_error("Cannot perform this operation on a closed dataset");
}

TxFieldKind Tx11MemoryDataSource::fieldKind(const QString& name) const
{
    const int c = column(name);
    return c < 0 ? TxFieldKind::Other : m_kinds[c];
}

QVariant Tx11MemoryDataSource::valueAt(int row, const QString& field) const
{
    const int c = column(field);
    // Reads stored rows whatever the state, so during an edit it still gives the old value where
    // value() gives the buffered one.
    return c < 0 || row < 0 || row >= m_rows.size() ? QVariant() : m_rows[row][c];
}

QVariant Tx11MemoryDataSource::value(const QString& name) const
{
    const int c = column(name);
    if (c < 0 || !isActive())
        return QVariant();
    // While inserting, m_current still points at the row shown before, so the new record can be
    // read from the buffer alone.
    if (isEditing())
        return m_buffer.value(c);
    return valueAt(m_current, name);
}

void Tx11MemoryDataSource::setValue(const QString& name, const QVariant& value)
{
    const int c = column(name);
    if (c < 0)
        throw std::runtime_error(QStringLiteral("Field '%1' not found").arg(name).toStdString());
    if (!isEditing())
        throw std::runtime_error("Dataset not in edit or insert mode");
    m_buffer[c] = value;
    emit dataChanged();
}

void Tx11MemoryDataSource::moveTo(int row)
{
    requireActive();
    // Posting comes before the bounds check because an insert adds a row and makes it current.
    checkBrowse();
    if (m_rows.isEmpty())
        return;
    // With 5 rows, next() on the last asks for row 5, is clamped to 4, equals m_current and emits
    // nothing.
    row = qBound(0, row, int(m_rows.size()) - 1);
    if (row == m_current)
        return;
    m_current = row;
    emit dataChanged();
}

void Tx11MemoryDataSource::checkBrowse()
{
    if (isEditing())
        post();
}

void Tx11MemoryDataSource::setState(TxDataState s)
{
    if (m_state == s)
        return;
    // Assigned before the signal so that listeners see the new state.
    m_state = s;
    emit stateChanged();
}

void Tx11MemoryDataSource::append()
{
    requireActive();
    if (m_readOnly)
        throw std::runtime_error("Cannot modify a read-only dataset");
    checkBrowse();
    // One null value per field. m_current is left alone, so cancel() returns to the row shown
    // before.
    m_buffer = QVector<QVariant>(m_names.size());
    setState(TxDataState::Insert);
    emit dataChanged();
}

void Tx11MemoryDataSource::edit()
{
    requireActive();
    if (isEditing())
        return;
    if (m_readOnly)
        throw std::runtime_error("Cannot modify a read-only dataset");
    // There is no row to copy, so editing an empty table becomes inserting its first record.
    if (m_rows.isEmpty()) {
        append();
        return;
    }
    // The buffer must be filled before setState(), whose listeners read through value(). No
    // dataChanged is needed, as the copy equals the row.
    m_buffer = m_rows[m_current];
    setState(TxDataState::Edit);
}

void Tx11MemoryDataSource::post()
{
    if (!isEditing())
        return;
    if (m_state == TxDataState::Insert) {
        // The new record goes to the end, whatever row was current when append() was called.
        m_rows << m_buffer;
        m_current = int(m_rows.size()) - 1;
    } else {
        m_rows[m_current] = m_buffer;
    }
    setState(TxDataState::Browse);
    emit dataChanged();
}

void Tx11MemoryDataSource::cancel()
{
    if (!isEditing())
        return;
    // Back in Browse, value() reads the untouched row again; the old buffer is ignored until it is
    // refilled.
    setState(TxDataState::Browse);
    emit dataChanged();
}

void Tx11MemoryDataSource::deleteRecord()
{
    requireActive();
    // A record being inserted is not in m_rows yet, so deleting it means dropping the buffer.
    if (m_state == TxDataState::Insert) {
        cancel();
        return;
    }
    if (m_rows.isEmpty())
        throw std::runtime_error("Cannot perform this operation on an empty dataset");
    m_rows.removeAt(m_current);
    // The following row moves up into the index. Deleting row 2 of 3 gives min(2, 1) = 1, and
    // deleting the sole row gives -1.
    m_current = qMin(m_current, int(m_rows.size()) - 1);
    setState(TxDataState::Browse);
    emit dataChanged();
}

bool Tx11MemoryDataSource::locate(const QString& field, const QVariant& value)
{
    const int c = column(field);
    if (c < 0 || !isActive())
        return false;
    // Posts first so that the search sees the pending values; the edit stays posted even when
    // nothing matches.
    checkBrowse();
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r][c] == value) {
            moveTo(r);
            return true;
        }
    return false;
}

void Tx11MemoryDataSource::applyUpdates()
{
    // With no handler set, the call does nothing.
    if (m_apply)
        m_apply();
}

} // namespace prismara
