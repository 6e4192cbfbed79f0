/*
 * Inserts many rows with few statements by gathering them into multi-row INSERTs. The constructor
 * picks an engine: one that calls SQLite directly when the connection exposes its handle,
 * otherwise one that goes through QSqlQuery. Each add() puts a row's varying values in a buffer,
 * and a full buffer is written at once. The caller must end with flush(), which writes the rows
 * left over. Constant values are given once, and their columns must come last in the column list.
 */
#include "server/tableschema/BulkInsert.h"
#include "platform/sql/SqlError.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <algorithm>
#include <limits>
#include <map>
#include <sqlite3.h>

namespace prismara {

// What both engines offer. add() takes the varying values of one row, without the constants, and
// rowNumber serves only to name the rows in error messages.
class BulkInsert::Engine {
public:
    virtual ~Engine() = default;
    virtual void add(const BindValue* values, int count, int rowNumber) = 0;
    virtual void flush() = 0;
};

namespace {

// A failing statement does not tell which of its rows was at fault, so the message gives the
// batch: 5 and 5 make "Row 5", 5 and 68 make "Rows 5 to 68".
QString RowsText(int first, int last)
{
    return first == last ? QStringLiteral("Row %1").arg(first) : QStringLiteral("Rows %1 to %2").arg(first).arg(last);
}

// The type name is checked before the cast, because other drivers return handles of other types.
// Null means "not SQLite" and leads to the general engine.
sqlite3* SqliteOf(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// Multi-row INSERTs of the engine's own API: one statement runs for up to
// 64 rows, which spares most of the engine's work per statement. Values are
// bound as Qt's SQLite driver binds them, so stored rows read back the same;
// the constants are parameters ?1..?k shared by every row of the statement
// and bound once (bindings outlive sqlite3_reset).
class SqliteEngine final : public BulkInsert::Engine {
public:
    // A statement holds at most about 30000 varying values: 10 columns would allow 3000 rows and
    // are cut to 64, 1000 columns allow 30. The inner max avoids a division by zero when every
    // column is constant. Preparing the full batch here makes a wrong table or column name fail
    // before any row is added.
    SqliteEngine(sqlite3* handle, QString head, int columns, const QVector<QVariant>& constants)
        : handle_(handle), head_(std::move(head)), constants_(constants),
          varying_(columns - int(constants.size())), batchRows_(std::clamp(30000 / std::max(varying_, 1), 1, 64))
    {
        statementFor(batchRows_);
    }
    ~SqliteEngine() override
    {
        for (const auto& [rows, statement] : statements_)
            sqlite3_finalize(statement);
    }

    void add(const BindValue* values, int count, int rowNumber) override
    {
        if (pendingRows_ == 0)
            firstRow_ = rowNumber;
        lastRow_ = rowNumber;
        // Only the BindValue is copied, not the bytes it points to; those must stay in place until
        // the batch is flushed. The count must equal varying_, since flush() numbers the values
        // straight through.
        for (int i = 0; i < count; ++i)
            pending_.append(values[i]);
        if (++pendingRows_ == batchRows_)
            flush();
    }
    void flush() override
    {
        if (pendingRows_ == 0)
            return;
        statement_ = statementFor(pendingRows_);
        // SQLite refuses to bind to a statement that has been stepped and not reset.
        sqlite3_reset(statement_);
        // The constants hold the first numbers: with two of them, the varying values start at ?3.
        const int first = int(constants_.size()) + 1;
        for (int i = 0; i < pending_.size(); ++i)
            if (bind(first + i, pending_.at(i)) != SQLITE_OK)
                throw sql::SqlError(RowsText(firstRow_, lastRow_) + QStringLiteral(": ")
                                    + QString::fromUtf8(sqlite3_errmsg(handle_)));
        if (sqlite3_step(statement_) != SQLITE_DONE) {
            // Read before the reset, since a later SQLite call may replace the connection's
            // message.
            const QString text = QString::fromUtf8(sqlite3_errmsg(handle_));
            sqlite3_reset(statement_);
            throw sql::SqlError(RowsText(firstRow_, lastRow_) + QStringLiteral(": ") + text);
        }
        pending_.resize(0);
        pendingRows_ = 0;
    }

private:
    sqlite3_stmt* statementFor(int rows)
    {
        // A reference into the map, so the prepare below stores the new statement in the cache
        // directly. Besides the full batch, usually only the size of the last, shorter one is
        // added.
        sqlite3_stmt*& statement = statements_[rows];
        if (statement)
            return statement;
        const int k = int(constants_.size());
        QStringList shared;
        for (int c = 1; c <= k; ++c)
            shared << QStringLiteral("?%1").arg(c);
        QStringList tuples;
        for (int r = 0; r < rows; ++r) {
            QStringList params;
            for (int c = 0; c < varying_; ++c)
                params << QStringLiteral("?%1").arg(k + 1 + r * varying_ + c);
            tuples << u'(' + (params + shared).join(u',') + u')';
        }
        const QString sql = head_ + tuples.join(u',');
        if (sqlite3_prepare16_v2(handle_, sql.utf16(), int(sql.size() * sizeof(char16_t)), &statement, nullptr)
            != SQLITE_OK)
            throw sql::SqlError(QString::fromUtf8(sqlite3_errmsg(handle_)), sql);
        // bind() works on statement_, so it must be set before the constants are bound.
        statement_ = statement;
        for (int c = 0; c < k; ++c)
            if (bind(c + 1, constants_.at(c)) != SQLITE_OK)
                throw sql::SqlError(QString::fromUtf8(sqlite3_errmsg(handle_)), sql);
        return statement;
    }

    // Text goes in as the UTF-8 it arrived as: no UTF-16 copy for the engine
    // to convert back. The bytes outlive the step, so nothing is copied.
    int bind(int index, const BindValue& value)
    {
        switch (value.kind) {
        case BindValue::Kind::Null: return sqlite3_bind_null(statement_, index);
        case BindValue::Kind::Integer: return sqlite3_bind_int64(statement_, index, value.integer);
        case BindValue::Kind::Text:
            if (value.size > std::numeric_limits<int>::max())
                return SQLITE_TOOBIG;
            // A null pointer would make SQLite store NULL, so a text without data is passed as ""
            // and stays an empty text.
            return sqlite3_bind_text(statement_, index, value.data ? value.data : "", int(value.size), SQLITE_STATIC);
        case BindValue::Kind::Blob:
            if (value.size > std::numeric_limits<int>::max())
                return SQLITE_TOOBIG;
            return sqlite3_bind_blob(statement_, index, value.data ? value.data : "", int(value.size), SQLITE_STATIC);
        case BindValue::Kind::Variant: break;
        }
        return bind(index, value.variant);
    }
    int bindText(int index, const QString& text)
    {
        // The text is often a temporary that ends with the call, so SQLite has to make its own
        // copy.
        return sqlite3_bind_text16(statement_, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    }
    int bind(int index, const QVariant& value)
    {
        if (value.isNull())
            return sqlite3_bind_null(statement_, index);
        switch (value.typeId()) {
        case QMetaType::QString: {
            const QString* text = static_cast<const QString*>(value.constData());
            // In Qt 6 QVariant::isNull does not look into the string it holds, so a null QString
            // needs its own test to become NULL.
            if (text->isNull())
                return sqlite3_bind_null(statement_, index);
            return sqlite3_bind_text16(statement_, index, text->utf16(), int(text->size() * sizeof(char16_t)),
                                       SQLITE_TRANSIENT);
        }
        case QMetaType::QByteArray: {
            const QByteArray* bytes = static_cast<const QByteArray*>(value.constData());
            if (bytes->isNull())
                return sqlite3_bind_null(statement_, index);
            return sqlite3_bind_blob(statement_, index, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
        }
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return sqlite3_bind_int(statement_, index, value.toInt());
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // UInt comes this way too: 3000000000 does not fit the 32 bits of sqlite3_bind_int.
            return sqlite3_bind_int64(statement_, index, value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(statement_, index, value.toDouble());
        case QMetaType::QDateTime:
            return bindText(index, value.toDateTime().toString(Qt::ISODateWithMs));
        case QMetaType::QTime:
            return bindText(index, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
        default:
            return bindText(index, value.toString());
        }
    }

    sqlite3* handle_;
    QString head_;
    QVector<QVariant> constants_;
    int varying_;
    int batchRows_;
    std::map<int, sqlite3_stmt*> statements_;   // by rows per statement
    sqlite3_stmt* statement_ = nullptr;        // the one being bound
    QVector<BindValue> pending_;
    int pendingRows_ = 0;
    int firstRow_ = 0;
    int lastRow_ = 0;
};

// Up to 100 rows a statement (well below every engine's limit on bound
// values): one round trip and one plan per batch instead of per row.
class BatchedEngine final : public BulkInsert::Engine {
public:
    // Here the constants are bound again for every row, so the limit counts all columns: 12 would
    // allow 2500 rows and are cut to 100, 600 allow 50.
    BatchedEngine(QSqlDatabase db, QString head, int columns, QVector<QVariant> constants)
        : db_(std::move(db)), head_(std::move(head)), columns_(std::max(columns, 1)),
          batchRows_(std::clamp(30000 / columns_, 1, 100)), constants_(std::move(constants))
    {
        oneRow_ = u'(' + QStringList(columns_, QStringLiteral("?")).join(u',') + u')';
    }

    void add(const BindValue* values, int count, int rowNumber) override
    {
        if (pendingRows_ == 0)
            firstRow_ = rowNumber;
        lastRow_ = rowNumber;
        // toVariant copies texts and blobs, so with this engine the caller's bytes are free again
        // once add() returns.
        for (int i = 0; i < count; ++i)
            pending_ << values[i].toVariant();
        pending_ += constants_;
        if (++pendingRows_ == batchRows_)
            flush();
    }
    void flush() override
    {
        if (pendingRows_ == 0)
            return;
        std::unique_ptr<QSqlQuery>& query = queries_[pendingRows_];
        if (!query) {
            query = std::make_unique<QSqlQuery>(db_);
            if (!query->prepare(head_ + QStringList(pendingRows_, oneRow_).join(u',')))
                throw sql::SqlError(query->lastError().text());
        }
        // Positions run through the whole batch: with 5 columns, the second row starts at 5.
        for (int i = 0; i < pending_.size(); ++i)
            query->bindValue(i, pending_.at(i));
        if (!query->exec())
            throw sql::SqlError(RowsText(firstRow_, lastRow_) + QStringLiteral(": ") + query->lastError().text());
        pending_.clear();
        pendingRows_ = 0;
    }

private:
    QSqlDatabase db_;
    QString head_;
    QString oneRow_;
    int columns_;
    int batchRows_;
    QVector<QVariant> constants_;
    std::map<int, std::unique_ptr<QSqlQuery>> queries_;   // by rows per statement
    QVector<QVariant> pending_;
    int pendingRows_ = 0;
    int firstRow_ = 0;
    int lastRow_ = 0;
};

} // namespace

// The names go into the SQL as they are, so the caller must have quoted them already. The head
// ends after VALUES, and each engine appends its own row tuples.
BulkInsert::BulkInsert(QSqlDatabase db, const QString& quotedTable, const QStringList& quotedColumns,
                       const QVector<QVariant>& constants)
{
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(quotedTable, quotedColumns.join(u','));
    const int columns = int(quotedColumns.size());
    if (sqlite3* handle = SqliteOf(db))
        engine_ = std::make_unique<SqliteEngine>(handle, head, columns, constants);
    else
        engine_ = std::make_unique<BatchedEngine>(std::move(db), head, columns, constants);
}

// Defined here because destroying the engine needs the full Engine class, which exists only in
// this source.
BulkInsert::~BulkInsert() = default;

// True tells the caller that texts and blobs are used where they lie, so he must keep them until
// the flush.
bool BulkInsert::bindsInPlace(const QSqlDatabase& db)
{
    return SqliteOf(db) != nullptr;
}

QVariant BindValue::toVariant() const
{
    switch (kind) {
    case Kind::Null: return QVariant();
    case Kind::Integer: return QVariant(integer);
    case Kind::Text: return QVariant(QString::fromUtf8(data, size));
    case Kind::Blob: return QVariant(QByteArray(data, size));
    case Kind::Variant: break;
    }
    return variant;
}

void BulkInsert::add(const BindValue* values, int count, int rowNumber)
{
    engine_->add(values, count, rowNumber);
}

// Needed after the last row: the destructors do not write what is still pending. With nothing
// pending it does nothing.
void BulkInsert::flush()
{
    engine_->flush();
}

} // namespace prismara
