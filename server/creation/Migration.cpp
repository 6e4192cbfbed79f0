// Copying a local SQLite database into a new PostgreSQL database.
#include "server/creation/DatabaseCreation.h"

#include "framework/core/AppPaths.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/data/Tx11AdoConnection.h"
#include "framework/ui/Messages.h"
#include "server/schema/Upgrade.h"
#include "server/creation/CardHolderTables.h"
#include "server/creation/ProgressBarForm.h"
#include "server/datasource/ConnectionSettings.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace prismara {

namespace {

QString QuoteName(const QString& name)
{
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

// The column of the source table that matches a target column; SQLite
// names match without regard to case, and PostgreSQL keeps them lower case.
QString SourceColumn(const QStringList& sourceColumns, const QString& target)
{
    for (const QString& c : sourceColumns) {
        if (c.compare(target, Qt::CaseInsensitive) == 0)
            return c;
    }
    return {};
}

// The source table of that name (letter case ignored), or an empty text.
QString SourceTable(Tx11AdoConnection& source, const QString& table)
{
    QString found;
    for (const QString& t : source.GetTableNames()) {
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            found = t;
    }
    return found;
}

qint64 RowCount(Tx11AdoConnection& conn, const QString& table)
{
    QSqlQuery q(conn.database());
    const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QuoteName(table));
    if (!q.exec(count) || !q.next())
        throw sql::SqlError(q.lastError().text(), count);
    return q.value(0).toLongLong();
}

// Copies every row of one table; throws sql::SqlError. False when the
// source has nothing for it (the table keeps what the script wrote).
bool CopyTable(Tx11AdoConnection& source, Tx11AdoConnection& target, const QString& table)
{
    const QString sourceTable = SourceTable(source, table);
    if (sourceTable.isEmpty())
        return false;  // a table the source does not have keeps what the script wrote
    const QStringList sourceColumns = source.GetFieldNames(sourceTable);
    QStringList targetCols, sourceCols;
    for (const QString& column : target.GetFieldNames(table)) {
        const QString from = SourceColumn(sourceColumns, column);
        if (from.isEmpty())
            continue;  // the new column keeps its default
        targetCols.append(QuoteName(column));
        sourceCols.append(QuoteName(from));
    }
    if (targetCols.isEmpty())
        return false;

    // The source's rows replace the seed rows the creation script wrote.
    QSqlQuery clear(target.database());
    const QString wipe = QStringLiteral("DELETE FROM %1").arg(QuoteName(table));
    if (!clear.exec(wipe))
        throw sql::SqlError(clear.lastError().text(), wipe);

    QSqlQuery read(source.database());
    read.setForwardOnly(true);
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(sourceCols.join(u','), QuoteName(sourceTable));
    if (!read.exec(select))
        throw sql::SqlError(read.lastError().text(), select);

    QStringList marks;
    for (qsizetype i = 0; i < targetCols.size(); ++i)
        marks.append(QStringLiteral("?"));
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(QuoteName(table), targetCols.join(u','), marks.join(u','));
    QSqlQuery write(target.database());
    if (!write.prepare(insert))
        throw sql::SqlError(write.lastError().text(), insert);
    while (read.next()) {
        for (int i = 0; i < targetCols.size(); ++i)
            write.bindValue(i, read.value(i));
        if (!write.exec())
            throw sql::SqlError(write.lastError().text(), insert);
    }
    return true;
}

// Every copied table holds as many rows as its source; throws otherwise.
void VerifyRowCounts(Tx11AdoConnection& source, Tx11AdoConnection& target, const QStringList& tables)
{
    for (const QString& table : tables) {
        const qint64 from = RowCount(source, SourceTable(source, table));
        const qint64 to = RowCount(target, table);
        if (from != to)
            throw sql::SqlError(QStringLiteral("The table %1 has %2 rows in the new database and %3 in the old one.")
                                    .arg(table)
                                    .arg(to)
                                    .arg(from));
    }
}

QString TempCopyName()
{
    return AppFolder() + QStringLiteral("$$Orvex$$Temp$$Orvex$$.db");
}

void DeleteTempCopy(const QString& temp)
{
    WriteLogLine(QStringLiteral("Deleting Temp Access file started"));
    QFile::remove(temp);
    WriteLogLine(QStringLiteral("Deleting Temp Access file Completed"));
}

} // namespace

bool MigrateAccessToSqlServer(TMMConnectionSettings& ds, const QString& sqliteFile)
{
    // The copy is what gets read: the source may change while the rows move.
    const QString temp = TempCopyName();
    QFile::remove(temp);
    {
        const auto probe = OpenAccessFile(sqliteFile);
        if (!probe)
            return false;
        try {
            // A consistent snapshot even when the file is in WAL mode.
            QSqlQuery vacuum(probe->database());
            if (!vacuum.exec(QStringLiteral("VACUUM INTO '%1'").arg(QString(temp).replace(u'\'', QStringLiteral("''")))))
                QFile::copy(sqliteFile, temp);
        } catch (const std::exception&) {
        }
        probe->Close();
    }
    try {
        ConnectionParams p;
        p.driver = QStringLiteral("QSQLITE");
        p.database = temp;
        RunUpgrade(BuildConnectionText(p));
    } catch (const std::exception&) {
        // As before: the copy is read whatever the ladder made of it.
    }

    ds.CreateFirstUsers = false;
    if (!CreateSqlServerDatabase(ds)) {
        QFile::remove(temp);
        return false;
    }
    auto target = std::make_unique<Tx11AdoConnection>(
        BuildSqlServerConnectionString(ds.ServerName, ds.LoginName, ds.LoginPassword, ds.WindowsLogin, ds.Name));
    auto source = OpenAccessFile(temp);
    try {
        target->Open();
    } catch (const std::exception&) {
        target.reset();
    }
    if (!target || !source) {
        target.reset();
        source.reset();
        QFile::remove(temp);
        DropSqlServerDatabase(ds.Name, ds, true);
        return false;
    }

    WriteLogLine(QStringLiteral("Migration process started"));
    QString current;
    bool inTransaction = false;
    std::unique_ptr<TProgressBarForm> progress;
    try {
        QSqlDatabase db = target->database();
        if (!db.transaction())
            throw sql::SqlError(db.lastError().text());
        inTransaction = true;
        // The card-holder tables are not in the creation script: they are
        // made first, so they are copied and counted like the others.
        for (const CopiedTable& made : CreateCardHolderTables(*source, *target))
            WriteLogLine(QStringLiteral("Created table ") + made.target);
        const QStringList tables = target->GetTableNames();
        progress = std::make_unique<TProgressBarForm>(0, QStringLiteral("Please wait until database Transfer."),
                                                      QStringLiteral("من فضلك الإنتظار حتى يتم تحويل قاعدة البيانات."),
                                                      int(tables.size()));
        QStringList copied;
        for (const QString& table : tables) {
            current = table;
            WriteLogLine(QStringLiteral("Start Filling table ") + table);
            if (CopyTable(*source, *target, table))
                copied.append(table);
            progress->Step();
            WriteLogLine(QStringLiteral("Filling table ") + table + QStringLiteral(" Completed"));
        }
        current.clear();
        VerifyRowCounts(*source, *target, copied);
        source->Close();
        DeleteTempCopy(temp);
        progress.reset();
        WriteLogLine(QStringLiteral("start Commiting"));
        if (!db.commit())
            throw sql::SqlError(db.lastError().text());
        inTransaction = false;
        WriteLogLine(QStringLiteral("Commiting completed"));
        WriteLogLine(QStringLiteral("Migration process completed"));
        target->Close();
        return true;
    } catch (const std::exception& e) {
        progress.reset();
        const QString reason = dynamic_cast<const sql::SqlError*>(&e) ? static_cast<const sql::SqlError&>(e).message()
                                                                      : QString::fromUtf8(e.what());
        WriteLogLine(QStringLiteral("Filling table ") + current + QStringLiteral(" Failled"));
        WriteLogLine(QStringLiteral("Process of migration failed"));
        WriteLogLine(QStringLiteral("MigrateAccessToSqlServer: ") + reason);
        ShowError(LangText(QStringLiteral("خطأ عند تحويل قاعدة البيانات، سيتم حذف البيانات المرحلة."),
                           QStringLiteral("Error While Converting Database, Migrated Data will be deleted."))
                  + u'\n' + reason);
        if (inTransaction) {
            WriteLogLine(QStringLiteral("start Rollingback"));
            try {
                target->database().rollback();
            } catch (const std::exception&) {
            }
            WriteLogLine(QStringLiteral("Rollingback completed"));
        }
        target->Close();
        target.reset();
        source->Close();
        source.reset();
        DeleteTempCopy(temp);
        WriteLogLine(QStringLiteral("Droping SQL Database started"));
        DropSqlServerDatabase(ds.Name, ds);
        return false;
    }
}

} // namespace prismara
