#pragma once
// The table designer's work without its window: the field list being
// edited, new-table and edit modes, the rules for system fields, renames and
// deletions, and the server calls that create, update, read back and repair
// a card-holder table. Every action returns an empty text on success and the
// refusal or the server's error text otherwise.
#include "client/records/tabledesign/FieldList.h"
#include "platform/rpc/Value.h"

#include <QString>

namespace prismara {

class TMethodAdminClient;

class TTableDesigner {
public:
    // showAllTableFields: the ShowallTableField setting (system rows visible).
    TTableDesigner(TMethodAdminClient& admin, int userId, bool showAllTableFields);

    const QList<DesignField>& fields() const { return fields_; }
    QString tableName() const { return tableName_; }
    void setTableName(const QString& name) { tableName_ = name.trimmed(); }
    bool editMode() const { return editMode_; }
    QString deletedFields() const { return deletedFields_; }
    QString nameChanges() const { return nameChanges_; }

    // "New(Edit) Table": an empty list (the system rows when they are shown).
    void newTable();
    // A new row with the designer's defaults; its index.
    int appendField();
    // Changes one row. A system field keeps its name; a name outside the
    // identifier rule is refused; in edit mode a rename is remembered.
    QString setName(int row, const QString& name);
    QString setType(int row, int code);
    void setSize(int row, int size);
    void setFlag(int row, int column, bool on);   // column: kDuplicate..kColor below
    void setListId(int row, int listId);
    // Deletes one row; in edit mode system fields are refused and deletions
    // remembered.
    QString deleteField(int row);

    enum Flag { kAllowDuplicate, kIsImage, kAllowNull, kIsParent, kIsColor };

    void AddSystemFields(bool flag);
    void RemoveSystemFields();

    // The table's stored field list (storedSchemaFile, from the table
    // picker) or, when none is stored, the server's description of its
    // columns becomes the list; edit mode on.
    QString selectTable(const QString& name, const QString& storedSchemaFile = {});
    QString createTable(const rpc::CallbackPtr& progress);
    QString updateTable(const rpc::CallbackPtr& progress);
    QString imageToArchive(const rpc::CallbackPtr& progress);
    QString resetOrder();
    QString fillAutoNo(const rpc::CallbackPtr& progress);

    // Checks the list before it is sent: a table name, names that pass the
    // identifier rule, no name twice. A row without a type becomes Text.
    QString checkBeforeSend();

private:
    QString rightRefusal() const;
    QString serverError();

    TMethodAdminClient& admin_;
    int userId_;
    bool showAll_;
    QList<DesignField> fields_;
    QString tableName_;
    QString deletedFields_;
    QString nameChanges_;
    bool editMode_ = false;
};

// The designer's numbered texts in the interface language.
QString DesignerText(int number);

} // namespace prismara
