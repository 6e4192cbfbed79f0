/*
 * Keeps the list of fields of one table while it is being designed and turns it into create,
 * update and repair calls on the server. newTable or selectTable fills the list, the row setters
 * and deleteField change it, and createTable or updateTable checks it, packs it and sends it.
 * Which columns are renamed is worked out at sending time by comparing a row's name with its
 * loadedName, while dropped columns are collected as they are deleted. System rows may be hidden
 * from the operator, so they join the list just before sending and leave it again afterwards.
 */
#include "client/records/tabledesign/TableDesigner.h"
#include "client/session/DataModule.h"
#include "client/session/TableSchemaFields.h"
#include "common/tableddl/TableDdl.h"
#include "framework/core/Language.h"
#include "platform/sql/SqlDialect.h"

#include <QFile>
#include <QSet>

namespace prismara {

// Callers read an empty text as success, and an unknown number gives an empty text, so a new
// refusal number needs its case here before it is used.
QString DesignerText(int number)
{
    switch (number) {
    case 9: return LangText(QStringLiteral("الرجاء إدخال اسم الجدول."), QStringLiteral("Please Enter table Name."));
    case 10: return LangText(QStringLiteral("الرجاء اختيار نوع بيانات الحقل"), QStringLiteral("Please Select Field data type"));
    case 11: return LangText(QStringLiteral("تمت العملية بنجاح"), QStringLiteral("Operation Completed Successfully"));
    case 12: return LangText(QStringLiteral("الرجاء إدخال اسم الحقل"), QStringLiteral("Please Enter Field Name"));
    case 15: return LangText(QStringLiteral("ليس لديك صلاحية للقيام بهذه المهمة."),
                             QStringLiteral("You don't have permission to do this task."));
    case 16: return LangText(QStringLiteral("تم التحويل"), QStringLiteral("Convert complted"));
    case 18: return LangText(QStringLiteral("هذا من الحقول الرئيسية، لا يمكن حذفه."),
                             QStringLiteral("This Is Main Fields,Can't be deleted."));
    default: return {};
    }
}

// The list stays empty until newTable or selectTable runs. The admin client is held by reference
// and must outlive the designer.
TTableDesigner::TTableDesigner(TMethodAdminClient& admin, int userId, bool showAllTableFields)
    : admin_(admin), userId_(userId), showAll_(showAllTableFields)
{
}

void TTableDesigner::newTable()
{
    deletedFields_.clear();
    nameChanges_.clear();
    tableName_.clear();
    fields_.clear();
    editMode_ = false;
    AddSystemFields(showAll_);
}

// The count taken before the append is also the new row's index, so it can be passed straight to
// the setters. The row has no loadedName yet, which marks it as a column the server does not have.
int TTableDesigner::appendField()
{
    DesignField f;
    const int count = int(fields_.size());
    f.fieldId = count <= 8 ? count + 9 : count + 1;
    f.designOrder = f.fieldId;
    fields_.append(f);
    return count;
}

// Changes only name and leaves loadedName alone, since updateTable finds the rename from the
// difference between the two. For a loaded system field the new name is dropped and success is
// returned, so the caller must show the row's name again rather than the typed one.
QString TTableDesigner::setName(int row, const QString& name)
{
    DesignField& f = fields_[row];
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return DesignerText(12);
    // A system field keeps its name, whatever the grid was given.
    if (IsSystemFieldName(f.name) && !f.loadedName.isEmpty())
        return {};
    if (const QString refusal = FieldNameRefusal(wanted); !refusal.isEmpty())
        return refusal;
    f.name = wanted;
    return {};
}

// A code without a caption is refused and the row stays as it was. Leaving the list type also
// clears the parent and colour marks, which keeps them off rows that are not value lists.
QString TTableDesigner::setType(int row, int code)
{
    if (DataTypeCaption(code).isEmpty())
        return DesignerText(10);
    DesignField& f = fields_[row];
    f.dataType = code;
    f.isList = code == kList;
    if (!f.isList)
        f.isParent = f.isColor = false;
    return {};
}

void TTableDesigner::setSize(int row, int size)
{
    fields_[row].size = size;
}

// The column is a Flag value. A parent or colour mark on a row of another type is ignored without
// a message, so the type has to be set before these marks.
void TTableDesigner::setFlag(int row, int column, bool on)
{
    DesignField& f = fields_[row];
    switch (column) {
    case kAllowDuplicate: f.duplicate = on ? 1 : 0; break;
    case kIsImage: f.isImage = on; break;
    case kAllowNull: f.allowNull = on; break;
    // Parent and colour mark value-list fields only.
    case kIsParent: if (f.dataType == kList) f.isParent = on; break;
    case kIsColor: if (f.dataType == kList) f.isColor = on; break;
    default: break;
    }
}

void TTableDesigner::setListId(int row, int listId)
{
    fields_[row].listId = listId;
}

// In edit mode the dropped columns are gathered as "Phone|Dept" for updateTable. A column loaded
// as Phone, renamed to Mobile and then deleted is recorded as Phone. A row added since loading
// leaves no trace, because the server has nothing to drop. The reference f points into the list,
// so it must not be used after removeAt.
QString TTableDesigner::deleteField(int row)
{
    const DesignField& f = fields_.at(row);
    if (editMode_) {
        if (IsUndroppableColumn(f.loadedName.isEmpty() ? f.name : f.loadedName))
            return DesignerText(18);
        // A column the server has goes by the name it has there.
        if (!f.loadedName.isEmpty())
            deletedFields_ += (deletedFields_.isEmpty() ? QString() : QStringLiteral("|")) + f.loadedName;
    }
    fields_.removeAt(row);
    return {};
}

// Names are compared without regard to case, so a system field already in the list is not added
// again and keeps its place; the others go to the end.
void TTableDesigner::AddSystemFields(bool flag)
{
    if (!flag)
        return;
    QSet<QString> present;
    for (const DesignField& f : fields_)
        present.insert(f.name.toUpper());
    for (const DesignField& s : SystemFieldRows())
        if (!present.contains(s.name.toUpper()))
            fields_.append(s);
}

// Does nothing when system rows are shown, so together with AddSystemFields(!showAll_) it brackets
// a send: either both calls work or neither does.
void TTableDesigner::RemoveSystemFields()
{
    if (showAll_)
        return;
    fields_.removeIf([](const DesignField& f) { return IsSystemFieldName(f.name); });
}

QString TTableDesigner::rightRefusal() const
{
    return CurrentUser.TCreateEditTable ? QString() : DesignerText(15);
}

// The fallback text matters: an empty text from a failed call would be taken for success.
QString TTableDesigner::serverError()
{
    const QString text = admin_.ErrorMessage();
    return text.isEmpty() ? LangText(QStringLiteral("رفض الخادم الطلب."), QStringLiteral("The server refused the request."))
                          : text;
}

QString TTableDesigner::checkBeforeSend()
{
    if (tableName_.isEmpty())
        return DesignerText(9);
    if (!sql::SqlDialect::IsValidIdentifier(tableName_))
        return LangText(QStringLiteral("اسم الجدول \"%1\" غير صالح.").arg(tableName_),
                        QStringLiteral("The table name \"%1\" is not valid.").arg(tableName_));
    // Names are compared in upper case, so Phone and PHONE count as the same field. The loop stops
    // at the first refusal, and rows already passed keep the Text type given to them.
    QSet<QString> seen;
    for (DesignField& f : fields_) {
        // A row whose type was never chosen is a text field.
        if (f.dataType == kNoType)
            f.dataType = kText;
        if (const QString refusal = FieldNameRefusal(f.name); !refusal.isEmpty())
            return refusal;
        const QString key = f.name.trimmed().toUpper();
        if (seen.contains(key))
            return LangText(QStringLiteral("الحقل مكرر: "), QStringLiteral("The field is named twice: ")) + f.name;
        seen.insert(key);
    }
    return {};
}

QString TTableDesigner::selectTable(const QString& name, const QString& storedSchemaFile)
{
    // Edit mode goes off first and comes back only after a list has been loaded, so a failed load
    // does not leave the designer in edit mode.
    editMode_ = false;
    tableName_ = name.trimmed();
    if (tableName_.isEmpty())
        return DesignerText(9);
    if (!storedSchemaFile.isEmpty() && QFile::exists(storedSchemaFile)) {
        // The stored list keeps what the columns cannot tell: the designed
        // types, sizes and order. Sending it back unchanged changes nothing.
        try {
            fields_ = FieldListFromStoredSchema(storedSchemaFile);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    } else {
        const std::optional<QByteArray> schema = FetchTableSchema(admin_, tableName_, userId_);
        if (!schema)
            return serverError();
        fields_ = FieldListFromSchemaPacket(*schema);
    }
    deletedFields_.clear();
    nameChanges_.clear();
    // Runs after both ways of loading, so system rows are hidden wherever the list came from.
    RemoveSystemFields();
    editMode_ = true;
    return {};
}

QString TTableDesigner::createTable(const rpc::CallbackPtr& progress)
{
    if (QString r = rightRefusal(); !r.isEmpty())
        return r;
    editMode_ = false;
    if (tableName_.isEmpty())
        return DesignerText(9);
    if (fields_.isEmpty())
        return LangText(QStringLiteral("الجدول بلا حقول"), QStringLiteral("Table has no fields"));
    // Hidden system rows are needed in the packet and in the duplicate check, so they are added
    // before checkBeforeSend.
    AddSystemFields(!showAll_);
    QString error = checkBeforeSend();
    if (error.isEmpty() && !admin_.CreateTableSchema(tableName_, rpc::BytesStream(FieldListPacket(fields_)), progress, userId_))
        error = serverError();
    // Must come before the error return, or a refused table would leave the hidden rows in the
    // operator's list.
    RemoveSystemFields();
    if (!error.isEmpty())
        return error;
    // From here the server has these names, so a later updateTable reports only renames made after
    // the creation.
    for (DesignField& f : fields_)
        f.loadedName = f.name;
    editMode_ = true;
    return {};
}

QString TTableDesigner::updateTable(const rpc::CallbackPtr& progress)
{
    if (QString r = rightRefusal(); !r.isEmpty())
        return r;
    if (tableName_.isEmpty())
        return DesignerText(9);
    AddSystemFields(!showAll_);
    // Built anew on each call as pairs such as "[Phone].Mobile|[Dept].Unit". The comparison is
    // case-sensitive, so phone to Phone is sent as a rename too.
    QStringList renames;
    for (const DesignField& f : fields_)
        if (!f.loadedName.isEmpty() && f.loadedName != f.name)
            renames << QStringLiteral("[%1].%2").arg(f.loadedName, f.name);
    nameChanges_ = renames.join(u'|');
    QString error = checkBeforeSend();
    if (error.isEmpty()
        && !admin_.UpdateTableSchema(tableName_, rpc::BytesStream(FieldListPacket(fields_)), deletedFields_, nameChanges_,
                                     progress, userId_))
        error = serverError();
    RemoveSystemFields();
    if (!error.isEmpty())
        return error;
    // The server now has these names: later changes are counted from them.
    for (DesignField& f : fields_)
        f.loadedName = f.name;
    // Cleared only after success; after a refusal the deletions stay recorded and go out with the
    // next attempt.
    deletedFields_.clear();
    nameChanges_.clear();
    return {};
}

QString TTableDesigner::imageToArchive(const rpc::CallbackPtr& progress)
{
    if (tableName_.isEmpty())
        return DesignerText(9);
    if (!admin_.UpgradeImageToArchive(tableName_, progress))
        return serverError();
    // Reloading replaces the list with the server's description, so edits not yet sent are lost.
    // An error from the reload is returned as this action's error, even though the conversion
    // itself has succeeded.
    return selectTable(tableName_);
}

QString TTableDesigner::resetOrder()
{
    if (tableName_.isEmpty())
        return DesignerText(9);
    admin_.Update_TableList_Schema(tableName_, QString(), QString(), QString());
    return selectTable(tableName_);
}

// Unlike the two actions above, this one does not reload the table, so unsent edits stay in the
// list.
QString TTableDesigner::fillAutoNo(const rpc::CallbackPtr& progress)
{
    if (QString r = rightRefusal(); !r.isEmpty())
        return r;
    if (tableName_.isEmpty())
        return DesignerText(9);
    if (!admin_.FixAutoEmpty(tableName_, progress, userId_))
        return serverError();
    return {};
}

} // namespace prismara
