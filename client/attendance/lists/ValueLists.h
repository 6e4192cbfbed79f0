#pragma once
// The rules of user value lists that the editor and the tests share.
#include <QString>
#include <QStringList>

namespace prismara {

namespace dataset { class ClientDataSet; }

QString ValueListsSelect();
QString ValueListRowsSelect(int listId);

// "Table.Column" of every card-holder column bound to the list, from the
// list-fields texts of Table_List ("Column;ListId|Column;ListId").
QStringList ColumnsBoundToValueList(const QList<QPair<QString, QString>>& tableListFields, int listId);
// The same, read from the server.
QStringList ColumnsBoundToValueList(int listId);

// The delete question: what is deleted, and the columns that use the list.
QString DeleteValueListQuestion(const QString& intro, const QString& listName, const QStringList& boundColumns,
                                bool rightToLeft);

// Adds a list or a row with the next free number and applies it, trying a new
// number when another client took it first. Answers the number; throws with
// the server's text on other failures (nothing stays pending).
int AddValueList(dataset::ClientDataSet& lists, const QString& provider, const QString& name);
int AddValueRow(dataset::ClientDataSet& rows, const QString& provider, int listId, const QString& value);
// Changes the current row's text column and applies it; throws on failure.
void SetValueText(dataset::ClientDataSet& dataSet, const QString& provider, const QString& field,
                  const QString& text);

} // namespace prismara
