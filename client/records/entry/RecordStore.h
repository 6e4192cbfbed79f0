#pragma once
// The records of one card-holder table as the data-entry form keeps them:
// opening, searching, the defaults of a new record, saving with the required
// fields and the unique keys, deleting and the bulk update. No window: the
// form and the tests drive it alike. Every change goes to the server at once;
// the server checks the rights again and writes the audit rows.
#include "client/records/entry/EntryFields.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

namespace prismara {

namespace dataset { class ClientDataSet; }

// A refused or failed record action; field names the field to focus.
class RecordError : public std::runtime_error {
public:
    explicit RecordError(const QString& text, const QString& field = {})
        : std::runtime_error(text.toStdString()), text_(text), field_(field)
    {
    }
    QString text() const { return text_; }
    QString field() const { return field_; }

private:
    QString text_;
    QString field_;
};

// The form's numbered texts, in the application's language.
QString RecordNoPermissionText();      // 5
QString NoTaskPermissionText();        // refused Design and bulk Edit
QString FieldMustHaveValueText(); // 7
QString BadCriteriaText();       // 8
QString RepeatedKeyText();       // "Main Key value is repeated"

class RecordStore {
public:
    RecordStore(int tableId, const QString& tableName, int userId);
    ~RecordStore();

    dataset::ClientDataSet& data() const { return *data_; }
    int tableId() const { return tableId_; }
    QString tableName() const { return tableName_; }
    QString providerName() const;
    // Fields of the schema (all of them: required ones included).
    void setFields(const QList<EntryField>& fields) { fields_ = fields; }
    const QList<EntryField>& fields() const { return fields_; }
    const EntryField* field(const QString& name) const;
    // Gives fields whose schema type code has no editor (a date column kept
    // as a date-time reads back as such) the kind of their open column.
    void refineFieldTypes();

    // The table's columns with no rows (the form starts so).
    void openEmpty();
    // Records meeting the criteria (all records when empty); throws RecordError.
    int search(const QString& criteria);
    // The records whose column equals value (the parent list's choice).
    int openWhereEquals(const QString& column, const QString& value);
    // The last query again.
    int reload();
    // The last query again, with these records too even when they no longer
    // meet it (a record added to an empty or searched list stays after its
    // print).
    int reloadKeeping(const QList<qint64>& autoNos);

    // A new record with its defaults; refused without TAdd_Data.
    void append();
    // Fills the defaults of the record just appended.
    void fillNewRecordDefaults();
    // Posts the current record and applies it. A missing required value
    // throws naming the field; a refused unique key reads as
    // RepeatedKeyText(); a record number taken meanwhile by another client
    // gets the next number and is tried again. On failure the pending
    // change is undone and RecordError thrown.
    void save();
    // Deletes the current record on the server.
    void deleteCurrent();
    // Sets one field to the same typed text in the records with these
    // AutoNo values, one save each; stops at the first failure with a
    // message naming that record. Answers how many were changed.
    int bulkUpdate(const QList<QVariant>& autoNos, const QString& fieldName, const QString& text);

    // The AutoNo a save asks the server for (tests count these).
    int nextNumberRequests() const { return nextNumberRequests_; }

private:
    // Opens the table's rows meeting where (all rows when empty).
    void open(const QString& where);
    int nextAutoNo();
    void checkRequired();
    void applyOrThrow();
    QString selectAll() const;
    // The value a typed text stores in a field (a day for a date field).
    QVariant typedValue(const QString& fieldName, const QString& text) const;

    std::unique_ptr<dataset::ClientDataSet> data_;
    int tableId_;
    QString tableName_;
    int userId_;
    QList<EntryField> fields_;
    QString lastWhere_;
    bool opened_ = false;
    int nextNumberRequests_ = 0;
};

} // namespace prismara
