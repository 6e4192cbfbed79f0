/*
 * Holds the data side of editing program lists: name rules, query texts, and adding, renaming and
 * deleting items. Names are expected to pass through NormaliseItemNames before AddListItem or
 * RenameListItem, which store them as given. Those two work through the dataset and its provider,
 * while a delete goes to the server by a method call and leaves the dataset alone.
 */
#include "client/attendance/lists/ListItems.h"

#include "client/attendance/lists/NumberedRows.h"
#include "client/session/DataModule.h"
#include "framework/core/Language.h"
#include "platform/dataset/ClientDataSet.h"

#include <QApplication>

namespace prismara {

namespace {
// The layout direction stands for the language: right-to-left picks the Arabic text.
QString InCurrentLanguage(const QString& arabic, const QString& english)
{
    return QApplication::layoutDirection() == Qt::RightToLeft ? arabic : english;
}
} // namespace

// Trimming comes first, so a name of blanks counts as not given: " Rent " with "  " gives "Rent"
// for both.
std::optional<ListItemNames> NormaliseItemNames(const QString& nameA, const QString& nameE)
{
    ListItemNames names{nameA.trimmed(), nameE.trimmed()};
    if (names.nameA.isEmpty() && names.nameE.isEmpty())
        return std::nullopt;
    if (names.nameA.isEmpty())
        names.nameA = names.nameE;
    if (names.nameE.isEmpty())
        names.nameE = names.nameA;
    return names;
}

QString ListNamesSelect()
{
    return QStringLiteral("Select [List_Names].[List_Id] , [List_Names].[Name_a] , [List_Names].[Is_system] , "
                          "[List_Names].[Name_e] , [List_Names].[Can_Add] From [List_Names]");
}

QString ListItemsSelect(int listId)
{
    // listId is an int, so its digits can join the query text without quoting.
    return QStringLiteral("Select [Lists].[List_Id] , [Lists].[Item_Id] , [Lists].[Name_a] , [Lists].[Name_e] , "
                          "[Lists].[Can_Del] , [Lists].[Can_Edit] From [Lists] where List_ID= ")
           + QString::number(listId);
}

int AddListItem(dataset::ClientDataSet& items, const QString& provider, int listId, const ListItemNames& names)
{
    // The filter limits the numbering to one list, so two lists may use the same Item_Id. The
    // callback fills the other columns; the code itself is left to AddNumberedRow.
    return AddNumberedRow(items, provider, QStringLiteral("Lists"), QStringLiteral("Item_Id"),
                          QStringLiteral("List_Id=") + QString::number(listId), [&] {
                              items.setValue(QStringLiteral("List_Id"), listId);
                              items.setValue(QStringLiteral("Name_a"), names.nameA);
                              items.setValue(QStringLiteral("Name_e"), names.nameE);
                          });
}

void RenameListItem(dataset::ClientDataSet& items, const QString& provider, const ListItemNames& names)
{
    UpdateCurrentRow(items, provider, [&] {
        items.setValue(QStringLiteral("Name_a"), names.nameA);
        items.setValue(QStringLiteral("Name_e"), names.nameE);
    });
}

QString DeleteListItemOnServer(int listId, int itemId)
{
    if (MethodAdminClient().DeleteListItem(listId, itemId))
        return QString();
    // The code belongs to the call that just failed, so no other server call may come between.
    // Codes 1 and 2 have texts in both languages; others show the server's own message.
    switch (MethodAdminClient().ErrorMessageCode()) {
    case 1:
        return InCurrentLanguage(QStringLiteral("ليس لديك صلاحية للقيام بهذه المهمة"),
                                 QStringLiteral("You do not have permission to do this task"));
    case 2:
        return InCurrentLanguage(QStringLiteral("لا يمكن حذف هذا السجل لأنه مستخدم في بيانات أخرى."),
                                 QStringLiteral("you can not delete this record beacause it has been used by another "
                                                "data."));
    default:
        return MethodAdminClient().ErrorMessage();
    }
}

} // namespace prismara
