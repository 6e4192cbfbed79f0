/*
 * Prepares each backup test with a small filled database, a second connection to it that plays the
 * server's, and backup settings pointing into the test's own folder. A test takes a snapshot(),
 * runs a backup, calls changeEverything(), restores, and compares a new snapshot() with the first.
 * The backup settings, the current data source, the error reporter and the backup day are shared
 * by the whole program, so SetUp sets the first three afresh and TearDown clears the reporter and
 * the day.
 */
#pragma once
// A populated database of either engine as the server's conn(), a backup
// folder, and a full text picture of every table to compare.
#include "framework/core/ErrorHook.h"
#include "server/backup/BackupFiles.h"
#include "server/backup/BackupSettings.h"
#include "server/datasource/ConnectionSettings.h"
#include "tests/support/pg/ConnectionFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace prismara::testing {

class BackupFixture : public ConnectionFixture {
protected:
    void SetUp() override
    {
        // Must come first: conn_ and appDir_, used below, belong to the base fixture.
        ConnectionFixture::SetUp();
        SetErrorReporter([this](const QString& t) { errors_.append(t); });
        CurrentDataSource().Clear();
        server_ = std::make_unique<Tx11AdoConnection>(conn_->connectionString());
        server_->Open();
        backupFolder_ = appDir_.filePath(QStringLiteral("BackUp/"));
        TBackupSettings& s = BackupSettings();
        // Everything goes back to its default before the three values are set, so no setting from
        // an earlier test stays in force.
        s = TBackupSettings();
        s.DoBackup = true;
        s.BackupPath = backupFolder_;
        s.BackupCount = 3;
        populate();
    }
    void TearDown() override
    {
        // The second connection is closed before the base fixture clears away what it was opened
        // on.
        server_.reset();
        SetBackupTodayForTesting({});
        SetErrorReporter({});
        ConnectionFixture::TearDown();
    }
    // The server's shared connection in these tests.
    Tx11AdoConnection& conn() { return *server_; }
    void setToday(const QDate& day)
    {
        // The day is copied into the function, since the caller's date may be gone when the backup
        // code asks for it.
        SetBackupTodayForTesting([day] { return day; });
    }
    void exec(const QString& sql) { conn().ExecuteSQL(sql); }
    void populate()
    {
        exec(QStringLiteral("Create table [Settings] ([Setting_id] Integer not null, [Setting_name] Varchar(50), "
                            "[Setting_value] Varchar(128), [Dept_ID] Integer default 0, [User_ID] Integer default 0)"));
        exec(QStringLiteral("Create table [Cards] ([ID] Integer not null primary key, [Name] nvarchar(50), [Photo] image)"));
        QSqlDatabase db = conn().database();
        // Each row differs in length and content: row 3 has a photo of 1003 bytes, each of value
        // 3. A swapped, cut or wrongly encoded row therefore shows in the snapshot, and the name
        // mixes Arabic and Latin letters for the same reason.
        for (int i = 1; i <= 20; ++i) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO cards (id, name, photo) VALUES (?, ?, ?)"));
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("حامل %1 holder").arg(i));
            q.addBindValue(QByteArray(1000 + i, char(i)));
            ASSERT_TRUE(q.exec());
        }
        conn().WriteSetting(1, QStringLiteral("Version"), QStringLiteral("1.0.63"));
    }
    // Changes of every kind, made after a backup.
    void changeEverything()
    {
        exec(QStringLiteral("UPDATE Cards SET Name = 'changed' WHERE ID = 3"));
        // Takes rows 16 to 20. It has to run before the insert, or the new row 99 would go as
        // well; Cards ends with 20 - 5 + 1 = 16 rows.
        exec(QStringLiteral("DELETE FROM Cards WHERE ID > 15"));
        exec(QStringLiteral("INSERT INTO Cards (ID, Name) VALUES (99, 'new')"));
        // A table the backup doesn't hold: a restore that only refilled the known tables would
        // leave it behind and the snapshots would differ.
        exec(QStringLiteral("Create table [Later] ([X] Integer)"));
        conn().WriteSetting(1, QStringLiteral("Version"), QStringLiteral("9.9.9"));
    }
    // Every table's rows as text, on a connection of its own.
    QStringList snapshot()
    {
        // Works even when conn() has been closed by a restore, and reads what the database holds,
        // not what conn() alone might see.
        Tx11AdoConnection fresh(conn_->connectionString());
        fresh.Open();
        QStringList lines;
        QStringList tables = fresh.GetTableNames();
        tables.sort(Qt::CaseInsensitive);
        for (const QString& table : tables) {
            QSqlQuery q(fresh.database());
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM ") + table));
            QStringList rows;
            while (q.next()) {
                QStringList cells;
                // Values are written in hex, so binary photos and Arabic text compare byte for
                // byte: ID 3 becomes "id=33", the code of the character 3. Field names are put in
                // lower case so that their spelling doesn't count.
                for (int c = 0; c < q.record().count(); ++c)
                    cells.append(q.record().fieldName(c).toLower() + u'=' + q.value(c).toByteArray().toHex());
                rows.append(cells.join(u'|'));
            }
            // A SELECT without an order may return rows in any order, and a restore may change it,
            // so the rows are sorted before comparing.
            rows.sort();
            // The count line keeps an empty table in the picture, where it would otherwise leave
            // no trace.
            lines.append(table.toLower() + QStringLiteral(": ") + QString::number(rows.size()));
            lines.append(rows);
        }
        return lines;
    }

    std::unique_ptr<Tx11AdoConnection> server_;
    QString backupFolder_;
    QStringList errors_;
};

} // namespace prismara::testing
