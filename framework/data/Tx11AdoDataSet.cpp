/*
 * Loads a query's full result into rows_ and turns edits of single rows into UPDATE, INSERT and
 * DELETE statements. The object moves between Inactive, Browse, Edit and Insert: open() fills
 * fields_ and rows_, edit() or insert() prepares buffer_, setValue() changes it and marks the
 * field in assigned_, and post() writes the marked fields. The stored row stays untouched until
 * the statement has succeeded, because it supplies the old values for the WHERE clause. The table
 * and key behind the query are worked out at the first write and kept until the next open().
 */
#include "framework/data/Tx11AdoDataSet.h"
#include "framework/data/Tx11AdoConnection.h"
#include "platform/sql/SqlLexer.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QThread>

namespace prismara {

using sql::SqlError;

Tx11AdoDataSet::Tx11AdoDataSet(Tx11AdoConnection* connection)
    : thread_(QThread::currentThread())
{
    setConnection(connection);
}

Tx11AdoDataSet::~Tx11AdoDataSet()
{
    if (connection_)
        connection_->unregisterDataSet(this);
}

// Passing the connection already in use leaves the rows open. Otherwise the rows are dropped and
// the old registration is removed before the new one is made, so the dataset is registered with
// one connection at a time.
void Tx11AdoDataSet::setConnection(Tx11AdoConnection* connection)
{
    if (connection_ == connection)
        return;
    close();
    if (connection_)
        connection_->unregisterDataSet(this);
    connection_ = connection;
    if (connection_)
        connection_->registerDataSet(this);
}

// Closes even when the text is the same, dropping an unposted edit; the caller has to call open()
// again.
void Tx11AdoDataSet::setCommandText(const QString& sql)
{
    close();
    commandText_ = sql;
}

void Tx11AdoDataSet::checkActive() const
{
    if (state_ == State::Inactive)
        throw SqlError(QStringLiteral("Dataset not active."));
}

// Does nothing when already open; requery() is the way to read fresh data. Any failure throws
// before state_ changes, so the dataset stays Inactive.
void Tx11AdoDataSet::open()
{
    if (active())
        return;
    if (!connection_)
        throw SqlError(QStringLiteral("Dataset has no connection."));
    QSqlDatabase db = connection_->database();
    const QString adapted = connection_->AdaptSQL(commandText_);
    QSqlQuery query(db);
    // Must be set before exec(). One forward pass is enough, since each row is copied into rows_
    // and browsing uses that copy.
    query.setForwardOnly(true);
    if (!query.exec(adapted))
        throw SqlError(query.lastError().text(), adapted);
    fields_ = query.record();
    rows_.clear();
    while (query.next()) {
        Row row;
        row.values.resize(fields_.count());
        for (int i = 0; i < fields_.count(); ++i)
            row.values[i] = query.value(i);
        rows_.append(row);
    }
    // The command text may differ from the last opening, so the write target found for it is
    // forgotten and resolveTarget() runs again at the next write.
    table_.clear();
    keyFields_.clear();
    state_ = State::Browse;
    first();
}

void Tx11AdoDataSet::close()
{
    state_ = State::Inactive;
    rows_.clear();
    fields_ = QSqlRecord();
    current_ = -1;
    eof_ = bof_ = true;
}

// Returns to the same position, not the same record. At index 3, a new result of 5 rows puts the
// cursor on index 3 again; a result of 2 rows leaves it on the first row, where open() put it.
void Tx11AdoDataSet::requery()
{
    const int at = current_;
    close();
    open();
    if (at >= 0 && at < rows_.size()) {
        current_ = at;
        eof_ = bof_ = false;
    }
}

// When two columns share a name, the leftmost one is found. Gives -1 for an unknown name.
int Tx11AdoDataSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields_.count(); ++i)
        if (fields_.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Tx11AdoDataSet::value(int index) const
{
    checkActive();
    if (index < 0 || index >= fields_.count())
        throw SqlError(QStringLiteral("Field index out of range."));
    // During an edit or insert the pending values are read, so a caller sees what it has just set
    // before post().
    if (state_ == State::Edit || state_ == State::Insert)
        return buffer_.values[index];
    if (current_ < 0)
        return QVariant();
    return rows_[current_].values[index];
}

QVariant Tx11AdoDataSet::value(const QString& field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw SqlError(QStringLiteral("Field '%1' not found.").arg(field));
    return value(i);
}

void Tx11AdoDataSet::setValue(const QString& field, const QVariant& value)
{
    checkActive();
    if (state_ != State::Edit && state_ != State::Insert)
        throw SqlError(QStringLiteral("Dataset not in edit or insert mode."));
    const int i = fieldIndex(field);
    if (i < 0)
        throw SqlError(QStringLiteral("Field '%1' not found.").arg(field));
    buffer_.values[i] = value;
    // Marked even when the value is unchanged: an insert sends every marked field, while an update
    // also compares it with the stored row.
    assigned_[i] = true;
}

// On an empty result both flags are true and current_ is -1, so a loop that tests eof() first does
// not run.
void Tx11AdoDataSet::first()
{
    current_ = rows_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.isEmpty();
}

void Tx11AdoDataSet::last()
{
    current_ = static_cast<int>(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.isEmpty();
}

// Stepping past the end sets eof_ but leaves current_ on the last row. With 3 rows, the third call
// after first() sets eof_ while current_ stays 2. prior() mirrors this at the top.
void Tx11AdoDataSet::next()
{
    if (current_ + 1 < rows_.size()) {
        ++current_;
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void Tx11AdoDataSet::prior()
{
    if (current_ > 0) {
        --current_;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

// Searches from the top, whatever the current row, and compares as case-sensitive text, so the
// number 5 matches "5". Null fields do not match. Without a match the cursor and flags stay as
// they were.
bool Tx11AdoDataSet::locate(const QString& field, const QVariant& wanted)
{
    checkActive();
    const int i = fieldIndex(field);
    if (i < 0)
        throw SqlError(QStringLiteral("Field '%1' not found.").arg(field));
    for (int r = 0; r < rows_.size(); ++r) {
        const QVariant& v = rows_[r].values[i];
        if (!v.isNull() && v.toString() == wanted.toString()) {
            current_ = r;
            eof_ = bof_ = false;
            return true;
        }
    }
    return false;
}

QString Tx11AdoDataSet::ownerTextOrDefault(int id) const
{
    if (ownerText)
        return ownerText(id);
    return QStringLiteral("Can't find Tx11Form component in the form!.");
}

void Tx11AdoDataSet::checkLocked() const
{
    if (_LockedField.trimmed().isEmpty() || current_ < 0)
        return;
    // A name that is not among the fields gives index -1, for which value() returns an empty
    // QVariant, read as false. edit() therefore tests the name itself before calling this.
    if (rows_[current_].values.value(fieldIndex(_LockedField)).toBool())
        throw Tx11Abort(ownerTextOrDefault(_LockedMsgID));
}

// A second call during an edit or insert keeps the pending values. All refusals come before
// buffer_ and state_ are touched.
void Tx11AdoDataSet::edit()
{
    checkActive();
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (current_ < 0)
        throw SqlError(QStringLiteral("Cannot edit an empty dataset."));
    if (readOnly_)
        throw SqlError(QStringLiteral("Cannot modify a read-only dataset."));
    if (!_LockedField.trimmed().isEmpty() && fieldIndex(_LockedField) < 0)
        throw SqlError(QStringLiteral("Field '%1' not found.").arg(_LockedField));
    checkLocked();
    buffer_ = rows_[current_];
    assigned_.fill(false, fields_.count());
    state_ = State::Edit;
}

void Tx11AdoDataSet::insert()
{
    checkActive();
    if (!_AllowInsert)
        throw Tx11Abort();
    if (readOnly_)
        throw SqlError(QStringLiteral("Cannot modify a read-only dataset."));
    // The pending row is written first; if that throws, its buffer and state remain and no new row
    // is begun.
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    buffer_ = Row();
    buffer_.values.resize(fields_.count());
    assigned_.fill(false, fields_.count());
    state_ = State::Insert;
}

// rows_ and current_ are not changed by edit() or insert(), so leaving the state is enough to
// return to the former row.
void Tx11AdoDataSet::cancel()
{
    if (state_ == State::Edit || state_ == State::Insert)
        state_ = State::Browse;
}

// In Browse there is nothing to write. If a write throws, rows_ and the state stay unchanged, so
// the values can be corrected and posted again.
void Tx11AdoDataSet::post()
{
    checkActive();
    if (state_ == State::Edit) {
        writeUpdate(rows_[current_], buffer_);
        rows_[current_] = buffer_;
    } else if (state_ == State::Insert) {
        writeInsert(buffer_);
        // The new row goes to the end, whatever order the query asks for. It holds the buffer's
        // values; those filled in by the database appear after a requery().
        rows_.append(buffer_);
        current_ = static_cast<int>(rows_.size()) - 1;
        eof_ = bof_ = false;
    }
    state_ = State::Browse;
}

void Tx11AdoDataSet::deleteRecord()
{
    checkActive();
    if (!_AllowDelete)
        throw Tx11Abort();
    if (current_ < 0)
        throw SqlError(QStringLiteral("Cannot delete from an empty dataset."));
    checkLocked();
    if (_ConfirmDel && confirm && !confirm(ownerTextOrDefault(_ConfirmMsgID)))
        throw Tx11Abort();
    if (readOnly_)
        throw SqlError(QStringLiteral("Cannot modify a read-only dataset."));
    cancel();
    writeDelete(rows_[current_]);
    rows_.removeAt(current_);
    // The following row slides into the freed index. Deleting index 2 of 3 moves the cursor to 1,
    // and deleting the sole row gives -1.
    if (current_ >= rows_.size())
        current_ = static_cast<int>(rows_.size()) - 1;
    eof_ = rows_.isEmpty();
}

// The one table a "select ... from T [where ...]" reads, and its key.
void Tx11AdoDataSet::resolveTarget()
{
    if (!table_.isEmpty())
        return;
    // Scans the text as the caller wrote it, before AdaptSQL; findTable() then supplies the name
    // the database uses.
    const QList<sql::Token> tokens = sql::TokenizeSql(commandText_);
    QString table;
    int depth = 0;
    bool afterFrom = false;
    bool single = true;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const sql::Token& t = tokens[i];
        if (t.isBlank())
            continue;
        if (t.isSymbol(u"("))
            ++depth;
        else if (t.isSymbol(u")"))
            --depth;
        // Skips everything in parentheses, so a "from" inside a subquery in the select list is not
        // mistaken for the main one. For "from (select ...) x" the closing parenthesis arrives
        // where a name is expected, and the query is refused.
        if (depth != 0)
            continue;
        if (!afterFrom) {
            afterFrom = t.isWord(u"from");
            continue;
        }
        if (table.isEmpty()) {
            if (!t.isName()) {
                single = false;
                break;
            }
            table = sql::TokenName(t);
            // In "from dbo.Orders" the prefix is dropped and the dot skipped, so the next token,
            // Orders, becomes the table.
            if (table.compare(u"dbo", Qt::CaseInsensitive) == 0) {
                table.clear();
                ++i;  // the '.'
            }
            continue;
        }
        if (t.isWord(u"where") || t.isWord(u"order") || t.isWord(u"group"))
            break;
        if (t.isSymbol(u",") || t.isWord(u"join") || t.isWord(u"union")) {
            single = false;
            break;
        }
    }
    if (!single || table.isEmpty())
        throw SqlError(QStringLiteral("The dataset cannot be updated: it does not read one table."), commandText_);

    const auto& dialect = connection_->dialect();
    QSqlDatabase db = connection_->database();
    const auto actual = dialect.findTable(db, table);
    if (!actual)
        throw SqlError(QStringLiteral("Table '%1' not found.").arg(table), commandText_);
    QStringList key = dialect.primaryKey(db, *actual);
    if (key.isEmpty()) {
        const auto unique = dialect.uniqueIndexes(db, *actual);
        if (!unique.isEmpty())
            key = unique.first().columns;
    }
    // Part of a key could match several rows, so an incomplete key is discarded and whereClause()
    // compares the columns read instead.
    for (const QString& k : key) {
        if (fieldIndex(k) < 0) {
            key.clear();  // the query does not read the whole key
            break;
        }
    }
    // Set last: table_ also marks the target as resolved, so a failure above leaves it empty and
    // the next write tries again.
    table_ = dialect.quoteIdentifier(*actual);
    keyFields_ = key;
}

// Uses the values as read, so a row whose key is being changed is still found under its old key.
// Values are appended to binds in the order of their marks.
QString Tx11AdoDataSet::whereClause(const Row& original, QVariantList& binds) const
{
    const auto& dialect = connection_->dialect();
    QStringList parts;
    QStringList columns = keyFields_;
    if (columns.isEmpty()) {
        for (int i = 0; i < fields_.count(); ++i)
            if (fields_.field(i).metaType().id() != QMetaType::QByteArray)
                columns.append(fields_.fieldName(i));
    }
    for (const QString& c : columns) {
        const QVariant v = original.values[fieldIndex(c)];
        // In SQL "= NULL" is not true for any row, so a null needs IS NULL and takes no bind.
        if (v.isNull()) {
            parts.append(dialect.quoteIdentifier(c) + QStringLiteral(" IS NULL"));
        } else {
            parts.append(dialect.quoteIdentifier(c) + QStringLiteral(" = ?"));
            binds.append(dialect.toStorage(v));
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

namespace {

void RunOneRow(QSqlDatabase& db, const QString& sql, const QVariantList& binds, bool checkCount)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw SqlError(query.lastError().text(), sql);
    for (const QVariant& v : binds)
        query.addBindValue(v);
    if (!query.exec())
        throw SqlError(query.lastError().text(), sql);
    // A count of 0 means that no row still holds the original values. Inserts pass false and skip
    // this test.
    if (checkCount && query.numRowsAffected() != 1)
        throw SqlError(QStringLiteral("Row cannot be located for updating. Some values may have been changed "
                                      "since it was last read."),
                       sql);
}

} // namespace

void Tx11AdoDataSet::writeUpdate(const Row& original, const Row& changed)
{
    resolveTarget();
    const auto& dialect = connection_->dialect();
    QStringList sets;
    QVariantList binds;
    for (int i = 0; i < fields_.count(); ++i) {
        // A field set from 5 to 5 is left out; if nothing remains, no statement is sent and post()
        // still succeeds.
        if (!assigned_[i] || changed.values[i] == original.values[i])
            continue;
        sets.append(dialect.quoteIdentifier(fields_.fieldName(i)) + QStringLiteral(" = ?"));
        // A null carries the column's type, so the driver is told what kind of null it binds.
        binds.append(changed.values[i].isNull() ? QVariant(fields_.field(i).metaType())
                                                : dialect.toStorage(changed.values[i]));
    }
    if (sets.isEmpty())
        return;
    // Must follow the SET loop, because binds are positional. Changing Qty from 5 to 8 where the
    // key id is 7 gives "SET Qty = ? WHERE id = ?" with binds 8, 7.
    const QString where = whereClause(original, binds);
    QSqlDatabase db = connection_->database();
    RunOneRow(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table_, sets.join(QStringLiteral(", ")), where),
              binds, true);
}

void Tx11AdoDataSet::writeInsert(const Row& row)
{
    resolveTarget();
    const auto& dialect = connection_->dialect();
    QStringList columns, marks;
    QVariantList binds;
    for (int i = 0; i < fields_.count(); ++i) {
        // A field that was not set is omitted, leaving the table's default to apply; one set to
        // null is sent as NULL.
        if (!assigned_[i])
            continue;
        columns.append(dialect.quoteIdentifier(fields_.fieldName(i)));
        marks.append(QStringLiteral("?"));
        binds.append(row.values[i].isNull() ? QVariant(fields_.field(i).metaType()) : dialect.toStorage(row.values[i]));
    }
    QSqlDatabase db = connection_->database();
    // An empty column list is not valid SQL, so a row with no field set uses DEFAULT VALUES.
    const QString sql = columns.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table_)
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(table_, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    RunOneRow(db, sql, binds, false);
}

void Tx11AdoDataSet::writeDelete(const Row& original)
{
    resolveTarget();
    QVariantList binds;
    const QString where = whereClause(original, binds);
    QSqlDatabase db = connection_->database();
    RunOneRow(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(table_, where), binds, true);
}

} // namespace prismara
