/*
 * Applies the table picker's rules to Table_List rows and loads the row the user chose. The
 * matching helpers keep no state: the server's list of names is folded once into a set, and each
 * later lookup folds its own argument the same way. Loading opens the row through the picker's
 * provider, copies its fields into the caller's choice, and writes the stored schema to a temp
 * file whose path becomes part of that choice.
 */
#include "client/session/pickers/TableChoice.h"

#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "framework/core/Language.h"
#include "framework/ui/Messages.h"
#include "platform/dataset/ClientDataSet.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace prismara {

bool TableNameMatches(const QString& tableName, const QString& filter)
{
    const QString wanted = filter.trimmed();
    return wanted.isEmpty() || tableName.contains(wanted, Qt::CaseInsensitive);
}

QSet<QString> ParseExistingTables(const QString& lines)
{
    QSet<QString> names;
    // Splitting on runs of CR and LF handles both line-end styles and drops blank lines, so
    // "Cards\r\n\r\nStaff " gives "cards" and "staff".
    for (const QString& line : lines.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        names.insert(line.trimmed().toLower());
    return names;
}

bool IsExistingTable(const QSet<QString>& existing, const QString& tableName)
{
    return existing.contains(tableName.trimmed().toLower());
}

bool LoadTableChoice(int tableId, TableChoice& choice)
{
    // Declared before row, so it is destroyed after it, and the provider is closed on every way
    // out. The catch is needed because an exception leaving a destructor ends the program.
    struct CloseProviderAfter {
        ~CloseProviderAfter()
        {
            try {
                if (client::DM().Connected())
                    MethodAdminClient().CloseProvider(QString::fromLatin1(kTableSearchProvider));
            } catch (...) {
            }
        }
    } closeAfter;
    dataset::ClientDataSet row;
    // The id is a number of our own; nothing typed reaches this text.
    OpenRemoteDataSet(row, QString::fromLatin1(kTableSearchProvider),
                      QStringLiteral("Select Table_id, Table_Name, CustomSQL, Lists, ParentField, TableSchema "
                                     "From Table_List Where Table_id = ")
                          + QString::number(tableId),
                      true);
    if (!row.isActive())
        return false;
    if (row.isEmpty()) {
        ShowError(LangText(QStringLiteral("هذا الجدول غير موجود"), QStringLiteral("This table does not exist")));
        return false;
    }
    choice.TableId = row.value(QStringLiteral("Table_id")).toInt();
    choice.TableName = row.value(QStringLiteral("Table_Name")).toString();
    choice.CustomSQL = row.value(QStringLiteral("CustomSQL")).toString();
    choice.Lists = row.value(QStringLiteral("Lists")).toString();
    choice.ParentField = row.value(QStringLiteral("ParentField")).toString();
    const QVariant schema = row.value(QStringLiteral("TableSchema"));
    // A row without a schema still counts as loaded; SchemaFile then stays as the caller passed
    // it.
    if (schema.isNull())
        return true;
    const QString fileName = NewTempFileName(QStringLiteral(".Xml"), true);
    QFile file(fileName);
    const QByteArray bytes = schema.toByteArray();
    // A short write or failed flush counts as failure too, and the partial file is removed so that
    // SchemaFile never names it.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        ShowError(LangText(QStringLiteral("تعذرت كتابة الملف "), QStringLiteral("Cannot write the file ")) + fileName);
        file.remove();
        return false;
    }
    choice.SchemaFile = fileName;
    return true;
}

} // namespace prismara
