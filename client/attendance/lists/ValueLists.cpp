/*
 * Builds the queries for value lists and their rows, finds the table columns that use a list, and
 * writes new or changed lists and rows through the caller's data set. The adding and changing
 * functions pass their field assignments as callbacks to AddNumberedRow and UpdateCurrentRow,
 * which run them as part of the write. The bound-column search is split in two, so that the text
 * parsing works without a server and the overload taking only a list number feeds it from
 * Table_List.
 */
#include "client/attendance/lists/ValueLists.h"

#include "client/session/DataModule.h"
#include "client/attendance/lists/NumberedRows.h"
#include "client/session/RemoteData.h"
#include "platform/dataset/ClientDataSet.h"


namespace prismara {

namespace {
const QString kBoundProvider = QStringLiteral("Value_Bound");
} // namespace

QString ValueListsSelect() { return QStringLiteral("Select * from ValueLists"); }

QString ValueListRowsSelect(int listId)
{
    return QStringLiteral("Select * From ValueListsD where List_id  =") + QString::number(listId);
}

QStringList ColumnsBoundToValueList(const QList<QPair<QString, QString>>& tableListFields, int listId)
{
    // Table "Emp" with the text "Dept;3|City;7" and list 3 gives "Emp.Dept"; empty pieces between
    // bars are skipped.
    QStringList columns;
    for (const auto& [table, text] : tableListFields)
        for (const QString& item : text.split(u'|', Qt::SkipEmptyParts)) {
            const QString entry = item.trimmed();
            const qsizetype semi = entry.indexOf(u';');
            // An entry without a semicolon or without a column name before it is passed over. The
            // numbers are compared as text, so "03" does not match list 3.
            if (semi > 0 && entry.mid(semi + 1).trimmed() == QString::number(listId))
                columns << table + u'.' + entry.left(semi);
        }
    return columns;
}

QStringList ColumnsBoundToValueList(int listId)
{
    dataset::ClientDataSet tables;
    OpenRemoteDataSet(tables, kBoundProvider, QStringLiteral("Select Table_Name, Lists From Table_List"), true);
    QList<QPair<QString, QString>> fields;
    if (tables.isActive())
        for (tables.first(); !tables.eof(); tables.next())
            fields.append({tables.value(QStringLiteral("Table_Name")).toString(),
                           tables.value(QStringLiteral("Lists")).toString()});
    // The rows are already copied into fields, so a failure to close the provider must not cost
    // the caller the answer.
    try {
        MethodAdminClient().CloseProvider(kBoundProvider);
    } catch (...) {
    }
    return ColumnsBoundToValueList(fields, listId);
}

QString DeleteValueListQuestion(const QString& intro, const QString& listName, const QStringList& boundColumns,
                                bool rightToLeft)
{
    QString text = intro + u'\n' + listName + u'\n';
    if (!boundColumns.isEmpty())
        text += (rightToLeft ? QStringLiteral("الأعمدة المرتبطة بهذه القائمة: ")
                             : QStringLiteral("Columns bound to this list: "))
                + boundColumns.join(QStringLiteral(", ")) + u'\n';
    return text;
}

int AddValueList(dataset::ClientDataSet& lists, const QString& provider, const QString& name)
{
    return AddNumberedRow(lists, provider, QStringLiteral("ValueLists"), QStringLiteral("List_id"), QString(),
                       [&] { lists.setValue(QStringLiteral("List_name"), name); });
}

int AddValueRow(dataset::ClientDataSet& rows, const QString& provider, int listId, const QString& value)
{
    return AddNumberedRow(rows, provider, QStringLiteral("ValueListsD"), QStringLiteral("Row_id"),
                       QStringLiteral("List_id=") + QString::number(listId), [&] {
                           // The new row needs List_id itself, because ValueListRowsSelect finds a
                           // list's rows by that column.
                           rows.setValue(QStringLiteral("List_id"), listId);
                           rows.setValue(QStringLiteral("Row_data"), value);
                       });
}

void SetValueText(dataset::ClientDataSet& dataSet, const QString& provider, const QString& field, const QString& text)
{
    // The change lands on the row that is current in the data set, so the caller must position it
    // first.
    UpdateCurrentRow(dataSet, provider, [&] { dataSet.setValue(field, text); });
}

} // namespace prismara
