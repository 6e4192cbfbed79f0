/*
 * Shows one table through a QSqlTableModel and lets a caller walk, add, change and delete its
 * rows, with checks that can refuse. Open has to succeed first: it builds the model on the
 * connection's database and puts row_ on the first row. Edit and Insert fill buffer_,
 * SetFieldValue changes only that copy, and Post hands it to the model and submits it, while
 * Cancel drops it. The checks run before an action touches the buffer, the state or the table, so
 * a refusal by the silent abort leaves the dataset as it was.
 */
#include "framework/older/Tx60ADODataSet.h"

#include "framework/core/Language.h"
#include "framework/older/Q60.h"
#include "framework/ui/SilentAbort.h"
#include "framework/older/Q60SqlNames.h"
#include "framework/older/Tx60AdoConnection.h"
#include "framework/older/Tx60AdoSecurity.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlTableModel>
#include <QWidget>

namespace prismara {

namespace {

// How CheckReferringData binds a key field: Text and Boolean are bound even when null, as an empty
// text or false; Plain needs a value; Unhandled ends the check.
enum class ValueKind { Text, Boolean, Plain, Unhandled };

// Goes by the field's declared type, not by its value, so a null field still gets its proper kind.
ValueKind KindOf(const QSqlField& field)
{
    switch (field.metaType().id()) {
    case QMetaType::QString: case QMetaType::QChar:
        return ValueKind::Text;
    case QMetaType::Bool:
        return ValueKind::Boolean;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Double: case QMetaType::Float:
    case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
        return ValueKind::Plain;
    default:
        return ValueKind::Unhandled;
    }
}

} // namespace

Tx60ADODataSet::Tx60ADODataSet(QObject* owner) : QObject(owner) {}

Tx60ADODataSet::~Tx60ADODataSet() = default;

QString Tx60ADODataSet::About() const
{
    return QString::fromLatin1(kQ60About);
}

// Closes first, so a second Open starts afresh and drops an unposted edit, and a failed one leaves
// the dataset Inactive.
bool Tx60ADODataSet::Open()
{
    Close();
    if (!connection_ || !connection_->EnsureConnected()) return false;
    if (!IsValidSqlName(tableName_)) {
        ShowErrorMsg(FullName() + QStringLiteral(": invalid table name (") + tableName_ + QStringLiteral(")."));
        return false;
    }
    model_ = std::make_unique<QSqlTableModel>(nullptr, connection_->Database());
    // Changes wait in the model until submitAll, which lets Post and Delete take them back with
    // revertAll when the database refuses.
    model_->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model_->setTable(tableName_);
    if (!model_->select()) {
        ShowErrorMsg(model_->lastError().text());
        model_.reset();
        return false;
    }
    while (model_->canFetchMore()) model_->fetchMore();
    state_ = State::Browse;
    // The loop above has fetched every batch, so rowCount is the full count even with drivers that
    // don't report a result size, such as SQLite.
    row_ = model_->rowCount() > 0 ? 0 : -1;
    return true;
}

void Tx60ADODataSet::Close()
{
    model_.reset();
    state_ = State::Inactive;
    row_ = -1;
    buffer_ = {};
}

int Tx60ADODataSet::RecordCount() const
{
    return model_ ? model_->rowCount() : 0;
}

void Tx60ADODataSet::First()
{
    row_ = RecordCount() > 0 ? 0 : -1;
}

void Tx60ADODataSet::Next()
{
    // row_ may go one past the last row, which is where Eof becomes true: with 3 rows it runs 0,
    // 1, 2, 3 and then stays at 3.
    if (row_ < RecordCount()) ++row_;
}

bool Tx60ADODataSet::Eof() const
{
    return row_ < 0 || row_ >= RecordCount();
}

QSqlRecord Tx60ADODataSet::Record() const
{
    // Edit and Delete run their checks while the state is still Browse, so those checks see the
    // stored row and not a buffer.
    if (state_ == State::Edit || state_ == State::Insert) return buffer_;
    if (!model_ || Eof()) return {};
    return model_->record(row_);
}

QVariant Tx60ADODataSet::FieldValue(const QString& name) const
{
    return Record().value(name);
}

void Tx60ADODataSet::SetFieldValue(const QString& name, const QVariant& value)
{
    if (state_ == State::Edit || state_ == State::Insert) buffer_.setValue(name, value);
}

void Tx60ADODataSet::Insert()
{
    if (!Active()) return;
    CheckInsert();
    // Called without a row, record() gives the table's fields without a row's values. row_ is left
    // alone, so Cancel returns to the row that was current before.
    buffer_ = model_->record();
    state_ = State::Insert;
}

void Tx60ADODataSet::Edit()
{
    // A second Edit during an edit does nothing, which keeps the changes already in the buffer.
    if (state_ != State::Browse || Eof()) return;
    CheckEdit();
    buffer_ = model_->record(row_);
    state_ = State::Edit;
}

void Tx60ADODataSet::Delete()
{
    if (state_ != State::Browse || Eof()) return;
    bool ask = false;
    CheckDelete(ask);
    if (ask && !AskDelete()) Abort();
    if (BeforeDelete) BeforeDelete(*this);
    // Under manual submit removeRow only marks the row; submitAll carries out the deletion.
    if (!model_->removeRow(row_) || !model_->submitAll()) {
        ShowErrorMsg(model_->lastError().text());
        model_->revertAll();
        return;
    }
    // Deleting the last of 3 rows leaves row_ at 2 with a count of 2, so it steps back to 1.
    // Deleting the only row gives -1, the mark for empty.
    if (row_ >= RecordCount()) row_ = RecordCount() - 1;
}

bool Tx60ADODataSet::Post()
{
    if (state_ != State::Edit && state_ != State::Insert) return true;
    const bool written = state_ == State::Edit ? model_->setRecord(row_, buffer_)
                                               : model_->insertRecord(-1, buffer_);
    // On failure the state and buffer_ are kept, so the caller can correct a value and call Post
    // again, or Cancel.
    if (!written || !model_->submitAll()) {
        ShowErrorMsg(model_->lastError().text());
        model_->revertAll();
        return false;
    }
    while (model_->canFetchMore()) model_->fetchMore();
    if (state_ == State::Insert) row_ = RecordCount() - 1;
    state_ = State::Browse;
    buffer_ = {};
    return true;
}

void Tx60ADODataSet::Cancel()
{
    if (state_ == State::Edit || state_ == State::Insert) state_ = State::Browse;
    buffer_ = {};
}

void Tx60ADODataSet::CheckInsert()
{
    if (!_AllowAdd || (_Security && !_Security->CanAdd())) Abort();
}

void Tx60ADODataSet::CheckEdit()
{
    if (!_AllowEdit || (_Security && !_Security->CanEdit())) Abort();
    CheckPosted();
    if (_CheckMode == cm_Edit || _CheckMode == cm_All) CheckReferringData();
    if (BeforeEdit) BeforeEdit(*this);
}

void Tx60ADODataSet::CheckDelete(bool& ask)
{
    if (!_AllowDel || (_Security && !_Security->CanDelete())) Abort();
    // From here ask can only be raised to true; a failed lookup forces the question even when
    // _ConfirmDel is off.
    ask = _ConfirmDel;
    // A record whose referring data could not be looked for is never
    // deleted without asking.
    if ((_CheckMode == cm_Delete || _CheckMode == cm_All) && CheckReferringData() == CheckResult::CannotBeMade)
        ask = true;
    CheckPosted();
}

void Tx60ADODataSet::CheckPosted()
{
    if (IsBlankQ60(_PostedField)) return;
    const QSqlRecord record = Record();
    if (record.indexOf(_PostedField) < 0)
        ShowErrorMsgAbort(FullName() + QStringLiteral(": field '") + _PostedField + QStringLiteral("' not found."));
    if (!record.value(_PostedField).toBool()) return;
    // The built-in pair serves only when both messages are blank; setting one of them is enough to
    // replace it.
    if (IsBlankQ60(_PostedMsg_a) && IsBlankQ60(_PostedMsg_e))
        ShowErrorMsgPickAbort(QStringLiteral("لايمكن إلغاء أو تعديل بيانات السجل الحالي لأنه مرحل."),
                              QStringLiteral("Can't edit or delete record because it is posted."), FormDirection());
    ShowErrorMsgPickAbort(_PostedMsg_a, _PostedMsg_e, FormDirection());
}

// Has three outcomes: Passed, CannotBeMade, or the abort when related rows exist. It counts the
// rows of _CheckTable that match the current record's key values and meet _CheckSQL. For
// _CheckFields "A;B" the condition is (A=?) And (B=?) And Exists (...), with the names quoted.
Tx60ADODataSet::CheckResult Tx60ADODataSet::CheckReferringData()
{
    if (_CheckMode == cm_None) return CheckResult::Passed;
    if (IsBlankQ60(_CheckSQL)) {
        ShowErrorMsg(FullName() + QStringLiteral(".CheckSQL : not specified !."));
        return CheckResult::CannotBeMade;
    }
    if (IsBlankQ60(_CheckFields)) {
        ShowErrorMsg(FullName() + QStringLiteral(".CheckFields : not specified !."));
        return CheckResult::CannotBeMade;
    }
    const SeparatorSet separators{';'};
    // Zero tokens must stop here: without a condition the Where text would begin with And.
    if (CountTokensQ60(_CheckFields, separators) == 0 || !connection_) {
        ShowErrorMsg(FullName() + QStringLiteral(".CheckFields : incorrect fields."));
        return CheckResult::CannotBeMade;
    }

    const QSqlDatabase db = connection_->Database();
    const QSqlRecord record = Record();
    QStringList conditions;
    QVariantList binds;
    QString rest = _CheckFields;
    while (!rest.isEmpty()) {
        const QString name = ExtractTokenQ60(rest, separators).trimmed();
        if (name.isEmpty()) continue;
        const QString quoted = QuoteSqlName(db, name);
        if (quoted.isEmpty() || record.indexOf(name) < 0) {
            ShowErrorMsg(FullName() + QStringLiteral(".CheckFields : incorrect fields."));
            return CheckResult::CannotBeMade;
        }
        const QSqlField field = record.field(name);
        QVariant value;
        switch (KindOf(field)) {
        case ValueKind::Text:
            value = field.value().toString();
            break;
        case ValueKind::Boolean:
            value = field.value().toBool();
            break;
        case ValueKind::Plain:
            // In SQL a comparison with null matches no row, so the count would be 0 and look like
            // a pass. CannotBeMade makes Delete ask instead.
            if (field.isNull() || IsBlankQ60(field.value().toString())) return CheckResult::CannotBeMade;
            value = field.value();
            break;
        case ValueKind::Unhandled:
            ShowErrorMsg(_CheckTable + '.' + name + QStringLiteral(" : unhandled field data type."));
            return CheckResult::CannotBeMade;
        }
        // Both lists grow together, because the binds are matched to the question marks by
        // position.
        conditions.append('(' + quoted + QStringLiteral("=?)"));
        binds.append(value);
    }

    const QString table = _CheckTable.section('.', 0, 0);
    const int count = connection_->CountRecords(
        table, QStringLiteral("*"), conditions.join(QStringLiteral(" And ")) + QStringLiteral(" And Exists (") + _CheckSQL + ')',
        binds);
    // A failed query also counts 0, so the flag has to be read before the count means anything.
    if (!connection_->LastQueryOk()) return CheckResult::CannotBeMade;
    if (count > 0)
        ShowErrorMsgPickAbort(
            QStringLiteral("لايمكن إلغاء أو تعديل بيانات السجل الحالي لوجود بيانات أخرى مرتبطة به."),
            QStringLiteral("Can't edit or delete current record because there is related data exists."), FormDirection());
    return CheckResult::Passed;
}

bool Tx60ADODataSet::AskDelete()
{
    const bool rightToLeft = FormDirection() == Qt::RightToLeft;
    const QString field = rightToLeft ? _ConfirmFieldA : _ConfirmFieldE;
    QString text = rightToLeft ? QStringLiteral("سيتم إلغاء بيانات السجل الحالي: ")
                               : QStringLiteral("Current record will be deleted: ");
    if (!IsBlankQ60(field)) text += FieldValue(field).toString();
    return ConfirmMsg(text, false);
}

Qt::LayoutDirection Tx60ADODataSet::FormDirection() const
{
    // The top-level window decides, not the parent itself; an owner that is no widget falls back
    // to the program's language.
    if (auto* widget = qobject_cast<QWidget*>(parent())) return widget->window()->layoutDirection();
    return IsArabicUi() ? Qt::RightToLeft : Qt::LeftToRight;
}

QString Tx60ADODataSet::FullName() const
{
    return (parent() ? parent()->objectName() : QString()) + '.' + objectName();
}

} // namespace prismara
