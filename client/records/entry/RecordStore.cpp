/*
 * Keeps one table's records in a client data set and moves them to and from the server through a
 * provider named for the table and the user. Reads all pass through open(), which sets the
 * provider's SQL, fetches the rows and remembers the filter for reload(). Changes are posted
 * locally first and then applied as a delta; when the server refuses them, the pending changes are
 * cancelled. Failures meant for the operator are thrown as RecordError, and bulkUpdate() runs each
 * row through the same save() as a single edit.
 */
#include "client/records/entry/RecordStore.h"

#include "client/records/entry/EntryDates.h"
#include "client/records/entry/RecordCriteria.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/SqlLiterals.h"
#include "common/wire/WireText.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/core/UserInfo.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/Value.h"

#include <QDateTime>

namespace prismara {

using dataset::FieldType;

namespace {

constexpr int kAutoNoRetries = 3;

// Takes the text from the most specific type first: RecordError and RpcError carry a QString of
// their own, while any other exception has only what(), read here as UTF-8.
QString MessageOf(const std::exception& e)
{
    if (auto* r = dynamic_cast<const RecordError*>(&e))
        return r->text();
    if (auto* rpcError = dynamic_cast<const rpc::RpcError*>(&e))
        return rpcError->message();
    return QString::fromUtf8(e.what());
}

// Both engines' words for a unique index refusing a value.
bool IsUniqueRefusal(const QString& text)
{
    const QString t = text.toLower();
    return t.contains(QStringLiteral("unique constraint")) || t.contains(QStringLiteral("duplicate key"))
           || t.contains(QStringLiteral("key violation"));
}

// Tells a clash on the record number from a clash on another unique column by looking for the
// column's name in the server's message. save() retries only the former.
bool NamesAutoNo(const QString& text)
{
    return text.contains(QStringLiteral("autono"), Qt::CaseInsensitive);
}

// Text of spaces only counts as blank; a 0 or a false does not, since its text is not empty.
bool IsBlank(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

QString RecordNoPermissionText()
{
    return LangText(QStringLiteral("ليس لديك صلاحية القيام بهذه المهمة"),
                    QStringLiteral("You don't have permision to act this task"));
}

QString NoTaskPermissionText()
{
    return LangText(QStringLiteral("ليس لديك صلاحية للقيام بهذه المهمة"),
                    QStringLiteral("You do not have permission to do this task"));
}

QString FieldMustHaveValueText()
{
    return LangText(QStringLiteral("يجب إدخال قيمة للحقل  "), QStringLiteral("Field must have value  "));
}

QString BadCriteriaText()
{
    return LangText(QStringLiteral("اختر المعامل الصحيح أو القيمة الصحيحة. إذا كان الحقل رقمياً فأدخل قيمة رقمية "),
                    QStringLiteral("Please serlect correct operator or correct value. If Field in number enter numeric value "));
}

QString RepeatedKeyText()
{
    return LangText(QStringLiteral("قيمة المفتاح الرئيسي مكررة"), QStringLiteral("Main Key value is repeated"));
}

RecordStore::RecordStore(int tableId, const QString& tableName, int userId)
    : data_(std::make_unique<dataset::ClientDataSet>()), tableId_(tableId), tableName_(tableName), userId_(userId)
{
}

RecordStore::~RecordStore() = default;

// Table 12 and user 5 give "GenTableTable12_5". Setting the SQL, opening and applying must all use
// this same name, or the delta would go to another provider.
QString RecordStore::providerName() const
{
    return QStringLiteral("GenTableTable%1_%2").arg(tableId_).arg(userId_);
}

// Ignores letter case and answers null for a name the schema lacks. The pointer refers to an
// element of fields_, so don't keep it across a change of that list.
const EntryField* RecordStore::field(const QString& name) const
{
    for (const EntryField& f : fields_)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Needs an open data set, because the column types come from it; before that it does nothing.
void RecordStore::refineFieldTypes()
{
    if (!data_->isActive())
        return;
    static const QList<int> known{kTypeText, kTypeNumber, kTypeDate, kTypeTime, kTypeLogical,
                                  kTypeImage, kTypeAutoIncrement, kTypeList, kTypeBigNumber};
    for (EntryField& f : fields_) {
        if (data_->fieldIndex(f.name) < 0)
            continue;
        const auto type = data_->fieldDef(f.name).type;
        // A type the schema already states wins. Only an unknown one is replaced by the type of
        // the opened column, and a column type outside the switch leaves it as it was.
        if (known.contains(f.dataType))
            continue;
        switch (type) {
        case FieldType::Date:
        case FieldType::DateTime: f.dataType = kTypeDate; break;
        case FieldType::Time: f.dataType = kTypeTime; break;
        case FieldType::Boolean: f.dataType = kTypeLogical; break;
        case FieldType::Int16:
        case FieldType::UInt16:
        case FieldType::Int32:
        case FieldType::Int64: f.dataType = kTypeNumber; break;
        case FieldType::String:
        case FieldType::WideString: f.dataType = kTypeText; break;
        default: break;
        }
    }
}

QString RecordStore::selectAll() const
{
    return QStringLiteral("Select * from ") + QuotedColumn(tableName_);
}

// A filter of ("Age" > 31) on table Cards sends: Select * from "Cards" where ("Age" > 31). An
// empty filter reads the whole table.
void RecordStore::open(const QString& where)
{
    const QString sql = where.isEmpty() ? selectAll() : selectAll() + QStringLiteral(" where ") + where;
    // The provider's SQL is set first so that a refused text is never
    // answered with the rows of the query before it.
    if (!MethodAdminClient().SetProviderSQLEncr(EncodeNameText(providerName()), EncodeSqlText(sql), QString()))
        throw RecordError(MethodAdminClient().ErrorMessage());
    OpenRemoteDataSet(*data_, providerName(), sql, false);
    try {
        RefreshRemoteDataSet(*data_);
    } catch (const std::exception& e) {
        throw RecordError(MessageOf(e));
    }
    // Remembered only after the rows have arrived, so a failed open leaves the previous filter for
    // reload().
    lastWhere_ = where;
    opened_ = true;
}

void RecordStore::openEmpty()
{
    // The condition is never true: no rows come back, but the columns do, which is enough to add
    // records.
    open(QStringLiteral("(1=2)"));
}

int RecordStore::search(const QString& criteria)
{
    try {
        open(criteria.trimmed().isEmpty() ? QString() : criteria);
    } catch (const RecordError& e) {
        WriteLogLine(QStringLiteral("Search:") + e.text());
        try {
            // Clears out the rows of the former search and makes the empty filter the one reload()
            // repeats. A second failure is ignored so that the criteria error below is the one
            // reported.
            openEmpty();
        } catch (const std::exception&) {
        }
        throw RecordError(BadCriteriaText() + QStringLiteral("\n") + e.text());
    }
    return data_->recordCount();
}

int RecordStore::openWhereEquals(const QString& column, const QString& value)
{
    open(QuotedColumn(column) + QStringLiteral(" = ") + SqlTextLiteral(value));
    return data_->recordCount();
}

int RecordStore::reload()
{
    // Before the first successful open there is no filter to repeat, so the empty one is used
    // rather than reading the whole table.
    open(opened_ ? lastWhere_ : QStringLiteral("(1=2)"));
    return data_->recordCount();
}

// Repeats the last filter but also keeps the given records in view, even when they don't match it.
// After openEmpty(), keys 7 and 9 give ((1=2)) or "AutoNo" in (7,9). The widened filter becomes
// the remembered one, so later reloads keep these records too.
int RecordStore::reloadKeeping(const QList<qint64>& autoNos)
{
    // With an empty filter all rows are read anyway, so there is nothing to add.
    if (autoNos.isEmpty() || !opened_ || lastWhere_.isEmpty() || data_->fieldIndex(QStringLiteral("AutoNo")) < 0)
        return reload();
    QStringList keys;
    for (qint64 key : autoNos)
        keys << QString::number(key);
    open(QStringLiteral("(") + lastWhere_ + QStringLiteral(") or ") + QuotedColumn(QStringLiteral("AutoNo"))
         + QStringLiteral(" in (") + keys.join(u',') + QStringLiteral(")"));
    return data_->recordCount();
}

void RecordStore::append()
{
    if (!CurrentUser.TAdd_Data)
        throw RecordError(RecordNoPermissionText());
    data_->append();
    fillNewRecordDefaults();
}

int RecordStore::nextAutoNo()
{
    // Counted before the call, so a request that fails is counted as well.
    ++nextNumberRequests_;
    return MethodAdminClient().Get_Next_ID(tableName_, QStringLiteral("AutoNo"), QString());
}

// Date columns get today, time columns midnight and AutoNo the server's next number. An error is
// logged and ends the filling, but the new record stays open for entry; save() asks for the number
// again if it is still null or 0.
void RecordStore::fillNewRecordDefaults()
{
    dataset::ClientDataSet& d = *data_;
    try {
        if (d.fieldIndex(QStringLiteral("User_ID")) >= 0)
            d.setValue(QStringLiteral("User_ID"), CurrentUser.User_id);
        if (d.fieldIndex(QStringLiteral("Print_count")) >= 0)
            d.setValue(QStringLiteral("Print_count"), 0);
        if (d.fieldIndex(QStringLiteral("Print_Card_Before_Expire")) >= 0)
            d.setValue(QStringLiteral("Print_Card_Before_Expire"), false);
        const QDate today = QDate::currentDate();
        for (const dataset::FieldDef& f : d.fields()) {
            if (f.type == FieldType::Date)
                d.setValue(f.name, today);
            else if (f.type == FieldType::DateTime)
                d.setValue(f.name, QDateTime(today, QTime(0, 0)));
            else if (f.type == FieldType::Time)
                d.setValue(f.name, QTime(0, 0));
            else if (f.name.compare(QStringLiteral("AutoNo"), Qt::CaseInsensitive) == 0)
                d.setValue(f.name, nextAutoNo());
        }
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("New record :") + MessageOf(e));
    }
}

// Stops at the first blank required field and passes its name in the error, so the form can focus
// that editor. Fields absent from the opened data set are skipped.
void RecordStore::checkRequired()
{
    for (const EntryField& f : fields_) {
        if (!f.required || data_->fieldIndex(f.name) < 0)
            continue;
        if (IsBlank(data_->value(f.name)))
            throw RecordError(FieldMustHaveValueText() + QStringLiteral(":") + f.name, f.name);
    }
}

void RecordStore::applyOrThrow()
{
    ApplyRemoteDelta(*data_, providerName());
}

// Does nothing unless a record is being edited or inserted. The order is permission, record
// number, required fields, local post, then the server.
void RecordStore::save()
{
    dataset::ClientDataSet& d = *data_;
    const auto state = d.state();
    if (state != dataset::DataSetState::Edit && state != dataset::DataSetState::Insert)
        return;
    const bool inserting = state == dataset::DataSetState::Insert;
    if (inserting ? !CurrentUser.TAdd_Data : !CurrentUser.Edit_Data) {
        // Without the right to save, the typed changes are dropped before the error is thrown.
        d.cancel();
        throw RecordError(RecordNoPermissionText());
    }
    const bool hasAutoNo = d.fieldIndex(QStringLiteral("AutoNo")) >= 0;
    if (hasAutoNo && (d.isNull(QStringLiteral("AutoNo")) || d.value(QStringLiteral("AutoNo")).toLongLong() == 0)) {
        try {
            d.setValue(QStringLiteral("AutoNo"), nextAutoNo());
        } catch (const std::exception& e) {
            // A failed request is only logged here; the save goes on, and the required-field check
            // or the server decides about the missing number.
            WriteLogLine(QStringLiteral("Get_Next_ID:") + MessageOf(e));
        }
    }
    // Runs before post(), so a blank field leaves the record in edit or insert state with its
    // typed values intact.
    checkRequired();
    d.post();
    // Attempts 0, 1 and 2 may each fetch a new number and go round again, so with kAutoNoRetries
    // at 3 the delta is sent at most four times.
    for (int attempt = 0;; ++attempt) {
        try {
            applyOrThrow();
            return;
        } catch (const std::exception& e) {
            const QString text = MessageOf(e);
            WriteLogLine(QStringLiteral("GeneralTableForm: ") + text);
            // Another client took the number between our request and the
            // save: take the next one and try again.
            if (inserting && hasAutoNo && IsUniqueRefusal(text) && NamesAutoNo(text) && attempt < kAutoNoRetries) {
                try {
                    // The refused record is still pending locally, so it is reopened, renumbered
                    // and posted again before the next apply. If this fails, control falls through
                    // to the cancelling below.
                    d.edit();
                    d.setValue(QStringLiteral("AutoNo"), nextAutoNo());
                    d.post();
                    continue;
                } catch (const std::exception& again) {
                    WriteLogLine(QStringLiteral("Get_Next_ID:") + MessageOf(again));
                }
            }
            // Takes the refused change out of the local delta so it isn't sent again with the next
            // save. An error from the cancelling is swallowed to keep the server's own message.
            try {
                d.cancelUpdates();
            } catch (...) {
            }
            // A clash on AutoNo while editing, or on any other column, is reported as a repeated
            // key. Only a new record that ran out of retries gets the message about another user.
            if (IsUniqueRefusal(text) && !(inserting && NamesAutoNo(text)))
                throw RecordError(RepeatedKeyText());
            if (IsUniqueRefusal(text))
                throw RecordError(LangText(QStringLiteral("أخذ مستخدم آخر رقم السجل. احفظ السجل مرة أخرى."),
                                           QStringLiteral("Another user took this record's number; please save the record again.")));
            throw RecordError(QStringLiteral("GeneralTableForm: ") + text);
        }
    }
}

void RecordStore::deleteCurrent()
{
    if (!CurrentUser.Delete_Data)
        throw RecordError(RecordNoPermissionText());
    if (!data_->isActive() || data_->isEmpty())
        return;
    // The row leaves the local data first; if the server refuses, cancelUpdates() below brings it
    // back.
    data_->deleteRecord();
    try {
        applyOrThrow();
    } catch (const std::exception& e) {
        try {
            data_->cancelUpdates();
        } catch (...) {
        }
        throw RecordError(QStringLiteral("GeneralTableForm: ") + MessageOf(e));
    }
}

QVariant RecordStore::typedValue(const QString& fieldName, const QString& text) const
{
    // An empty text becomes a null value, so a bulk update with nothing typed empties the field.
    if (text.isEmpty())
        return QVariant();
    const EntryField* f = field(fieldName);
    const FieldType type = data_->fieldDef(fieldName).type;
    // A day is typed as the date editors show it.
    if ((f && f->dataType == kTypeDate) || type == FieldType::Date || type == FieldType::DateTime) {
        try {
            return EntryDateValue(text, type);
        } catch (const std::invalid_argument& e) {
            throw RecordError(QString::fromUtf8(e.what()));
        }
    }
    return text;
}

// Stops at the first row that fails. Each row is saved on its own, so if the third of five fails,
// the first two stay changed and the message names the third one's AutoNo.
int RecordStore::bulkUpdate(const QList<QVariant>& autoNos, const QString& fieldName, const QString& text)
{
    if (!CurrentUser.Edit_Data)
        throw RecordError(RecordNoPermissionText());
    int changed = 0;
    for (const QVariant& autoNo : autoNos) {
        try {
            // Moves to the row by its key, since edit() and save() work on the current record.
            if (!data_->locate(QStringLiteral("AutoNo"), {autoNo}))
                throw RecordError(LangText(QStringLiteral("السجل غير موجود"), QStringLiteral("The record is not in the list")));
            data_->edit();
            data_->setValue(fieldName, typedValue(fieldName, text));
            save();
            ++changed;
        } catch (const std::exception& e) {
            // A bad date or a blank required field fails before the post and leaves the row in
            // edit state; cancelling frees the data set for further use.
            if (data_->state() != dataset::DataSetState::Browse)
                data_->cancel();
            throw RecordError(LangText(QStringLiteral("توقف التعديل عند السجل رقم %1: %2"),
                                       QStringLiteral("The update stopped at record AutoNo %1: %2"))
                                  .arg(autoNo.toString(), MessageOf(e)));
        }
    }
    return changed;
}

} // namespace prismara
