#pragma once
// A dataset over one SQL text on a Tx11AdoConnection: the rows are read into
// memory (a client-side cursor), browsed, edited, inserted and deleted; each
// post or delete is written back to the query's one base table at once, by
// its key (primary key, else a unique index, else every original value) and
// must touch exactly one row. Belongs to the thread that made it.
//
// Guards: _AllowInsert/_AllowDelete false stop those silently; a record whose
// _LockedField is true cannot be edited or deleted (the _LockedMsgID text is
// the error); _ConfirmDel asks first. Refusals throw Tx11Abort.
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>

class QThread;

namespace prismara {

class Tx11AdoConnection;

// An action stopped on purpose. An empty message is the silent abort: the
// caller shows nothing.
class Tx11Abort : public std::runtime_error {
public:
    explicit Tx11Abort(const QString& message = {}) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }
    bool isSilent() const { return message_.isEmpty(); }

private:
    QString message_;
};

class Tx11AdoDataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Tx11AdoDataSet(Tx11AdoConnection* connection = nullptr);
    ~Tx11AdoDataSet();
    Tx11AdoDataSet(const Tx11AdoDataSet&) = delete;
    Tx11AdoDataSet& operator=(const Tx11AdoDataSet&) = delete;

    // ---- Guards
    bool _AllowDelete = true;
    bool _AllowInsert = true;
    QString _LockedField;
    int _LockedMsgID = 0;
    bool _ConfirmDel = false;
    int _ConfirmMsgID = 0;
    // The owner form's numbered texts and its yes/no question; without them
    // the texts are the fixed fallback and a delete is not confirmed.
    std::function<QString(int)> ownerText;
    std::function<bool(const QString&)> confirm;

    // ---- Configuration
    Tx11AdoConnection* connection() const { return connection_; }
    void setConnection(Tx11AdoConnection* connection);
    QString commandText() const { return commandText_; }
    void setCommandText(const QString& sql);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool value) { readOnly_ = value; }
    QThread* thread() const { return thread_; }

    // ---- Opening (throw sql::SqlError)
    void open();
    void close();
    void requery();
    bool active() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    // ---- Fields (names match without regard to case)
    QSqlRecord fields() const { return fields_; }
    int fieldCount() const { return fields_.count(); }
    int fieldIndex(const QString& name) const;
    QVariant value(const QString& field) const;
    QVariant value(int index) const;
    void setValue(const QString& field, const QVariant& value);

    // ---- Rows
    int recordCount() const { return static_cast<int>(rows_.size()); }
    int recNo() const { return current_; }  // 0-based; -1 when empty
    bool isEmpty() const { return rows_.isEmpty(); }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();
    void prior();
    bool locate(const QString& field, const QVariant& value);

    // ---- Changes (written to the database at once)
    void edit();
    void insert();
    void append() { insert(); }
    void post();
    void cancel();
    void deleteRecord();

private:
    struct Row {
        QVector<QVariant> values;
    };
    void checkActive() const;
    void checkLocked() const;
    QString ownerTextOrDefault(int id) const;
    void resolveTarget();
    QString whereClause(const Row& original, QVariantList& binds) const;
    void writeUpdate(const Row& original, const Row& changed);
    void writeInsert(const Row& row);
    void writeDelete(const Row& original);

    Tx11AdoConnection* connection_ = nullptr;
    QThread* thread_ = nullptr;
    QString commandText_;
    bool readOnly_ = false;
    State state_ = State::Inactive;
    QSqlRecord fields_;
    QList<Row> rows_;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    Row buffer_;                 // the row being edited or inserted
    QVector<bool> assigned_;     // which fields of buffer_ were set
    QString table_;              // quoted base table, empty when not updatable
    QStringList keyFields_;      // catalogue names of the key columns
    friend class Tx11AdoConnection;
};

} // namespace prismara
