#pragma once
// The rules of program code list items that the editor and the tests share:
// names, the SELECT texts, adding with a fresh code and deleting through the
// server, which refuses items in use.
#include <QString>
#include <optional>

namespace prismara {

namespace dataset { class ClientDataSet; }

struct ListItemNames {
    QString nameA;
    QString nameE;
};

// Both names as stored: one given name fills the other; none is nullopt.
std::optional<ListItemNames> NormaliseItemNames(const QString& nameA, const QString& nameE);

// The lists, and the items of one list, as the editor and picker read them.
QString ListNamesSelect();
QString ListItemsSelect(int listId);

// Appends an item with the next free code of the list and applies it through
// the provider. When another client took that code first, asks for a new one
// and tries again. Answers the code; throws with the server's text on any
// other failure (the dataset then holds no pending change).
int AddListItem(dataset::ClientDataSet& items, const QString& provider, int listId, const ListItemNames& names);

// Renames the current item and applies it; throws on failure (the change is
// then undone).
void RenameListItem(dataset::ClientDataSet& items, const QString& provider, const ListItemNames& names);

// Deletes the item on the server unless it may not go. Empty when deleted,
// else the text that says why (the refusals of list 1 and of an item that
// employees use, in the current language, or the server's error).
QString DeleteListItemOnServer(int listId, int itemId);

} // namespace prismara
