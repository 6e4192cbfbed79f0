#pragma once
// What the table picker hands its caller, and the rules it applies to the
// rows of Table_List, apart from its window.
#include <QSet>
#include <QString>

namespace prismara {

namespace dataset { class ClientDataSet; }

// The provider the picker opens and closes.
inline constexpr const char kTableSearchProvider[] = "Table_Search";

// The typed filter is matched as plain text: any letter case, anywhere in the
// name; %, _ and quotes are ordinary characters. A blank filter matches all.
bool TableNameMatches(const QString& tableName, const QString& filter);

// The server's list of existing tables (one name per line), letter case folded.
QSet<QString> ParseExistingTables(const QString& lines);
bool IsExistingTable(const QSet<QString>& existing, const QString& tableName);

struct TableChoice {
    int TableId = 0;
    QString TableName;
    QString CustomSQL;
    QString Lists;
    QString ParentField;
    // A new file in this client's Temp folder; empty when no schema is stored.
    QString SchemaFile;
};

// Reads the chosen Table_List row from the server and saves its stored
// schema into a new ".Xml" file of this client's Temp folder. False (after
// the error box) when the row cannot be read.
bool LoadTableChoice(int tableId, TableChoice& choice);

} // namespace prismara
