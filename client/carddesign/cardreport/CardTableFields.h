#pragma once
// The columns of a card-holder table as the card print report's filters
// need them: name, schema data type and value list, in design order, read
// from the schema file the table picker gave or downloaded from the server.
#include <QList>
#include <QString>

namespace prismara {

struct CardTableField {
    QString Name;
    int DataType = 0;   // the schema's codes (CardFilterType)
    int ListId = 0;
};

// Throws std::runtime_error with the server's text when it sends no schema.
QList<CardTableField> LoadCardTableFields(const QString& tableName, const QString& schemaFile, int userId);

} // namespace prismara
