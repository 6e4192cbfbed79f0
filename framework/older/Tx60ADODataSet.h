#pragma once
// The older set's editable table dataset: refuses add, edit and delete by
// switches and rights, refuses changes to posted records and to records that
// other data refers to, and asks before deleting.
#include <QObject>
#include <QPointer>
#include <QSqlRecord>
#include <QString>
#include <functional>
#include <memory>

class QSqlTableModel;

namespace prismara {

class Tx60AdoConnection;
class Tx60AdoSecurity;

class Tx60ADODataSet : public QObject {
    Q_OBJECT
public:
    enum Tx60CheckModeType { cm_None, cm_Delete, cm_Edit, cm_All };
    Q_ENUM(Tx60CheckModeType)
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Tx60ADODataSet(QObject* owner = nullptr);
    ~Tx60ADODataSet() override;

    // Published design properties.
    QPointer<Tx60AdoSecurity> _Security;
    bool _AllowAdd = true;
    bool _AllowEdit = true;
    bool _AllowDel = true;
    bool _ConfirmDel = false;
    QString _ConfirmFieldA, _ConfirmFieldE;
    Tx60CheckModeType _CheckMode = cm_None;
    QString _CheckTable;   // "table" or "table.field": the part before the first '.' counts
    QString _CheckFields;  // current record's fields, separated by ';'
    QString _CheckSQL;     // condition the referring rows meet, inside "Exists (...)"
    QString _PostedField;
    QString _PostedMsg_a, _PostedMsg_e;
    QString _SQLSelect, _SQLWhere, _SQLOrder; // kept for the designer, unused here
    QString About() const;

    // The dataset's own before-events; they may abort the action by throwing.
    std::function<void(Tx60ADODataSet&)> BeforeEdit;
    std::function<void(Tx60ADODataSet&)> BeforeDelete;

    void setConnection(Tx60AdoConnection* connection) { connection_ = connection; }
    Tx60AdoConnection* Connection() const { return connection_; }
    // The table it shows and edits (a plain name).
    void setTableName(const QString& table) { tableName_ = table; }
    QString TableName() const { return tableName_; }

    bool Open();
    void Close();
    bool Active() const { return state_ != State::Inactive; }
    State CurrentState() const { return state_; }
    int RecordCount() const;
    int RecNo() const { return row_; }  // 0-based; -1 when empty
    void First();
    void Next();
    bool Eof() const;

    // The current record (the edit buffer while editing or inserting).
    QSqlRecord Record() const;
    QVariant FieldValue(const QString& name) const;
    void SetFieldValue(const QString& name, const QVariant& value);

    // Each check that refuses ends the action with the silent abort.
    void Insert();
    void Edit();
    void Delete();
    // Writes the edit buffer; false (after an error box) when the database refused.
    bool Post();
    void Cancel();

private:
    enum class CheckResult { Passed, CannotBeMade };
    void CheckInsert();
    void CheckEdit();
    void CheckDelete(bool& ask);
    void CheckPosted();
    CheckResult CheckReferringData();
    bool AskDelete();
    Qt::LayoutDirection FormDirection() const;
    QString FullName() const;

    QPointer<Tx60AdoConnection> connection_;
    QString tableName_;
    std::unique_ptr<QSqlTableModel> model_;
    State state_ = State::Inactive;
    int row_ = -1;
    QSqlRecord buffer_;
};

} // namespace prismara
