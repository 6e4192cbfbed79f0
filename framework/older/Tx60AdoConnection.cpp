/*
 * Keeps one named Qt SQL connection, either its own on a database file or one configured
 * elsewhere, and runs the older components' queries on it. Queries go through EnsureConnected,
 * which calls Connect while the database is closed; for its own connection Connect first finds the
 * file by the INI folder or the file chooser. Once open, Connect enters the functions of the
 * listed Tx60AdoSecurity objects in the rights tables, so an object added later waits for the next
 * Connect that opens the database. GetFieldValue and CountRecords share lastQueryOk_ as their
 * success flag.
 */
#include "framework/older/Tx60AdoConnection.h"

#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/older/Q60.h"
#include "framework/ui/Headless.h"
#include "framework/ui/SilentAbort.h"
#include "framework/older/Q60SqlNames.h"
#include "framework/older/Tx60AdoSecurity.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace prismara {

namespace {

constexpr int kMaxTableName = 64;

QString StandardChooser(const QString& folder, const QString& fileName)
{
    // Without a screen to ask on, the empty text counts as cancelled, which ends the loop in
    // LocateDatabaseFile.
    if (!CanShowModalBoxes()) return {};
    return QFileDialog::getOpenFileName(nullptr, QString(), folder + fileName,
                                        fileName + QStringLiteral(" (") + fileName + QStringLiteral(");;* (*)"));
}

// One chooser serves all connections; as a function-local static it is built at first use.
Tx60AdoConnection::FileChooser& Chooser()
{
    static Tx60AdoConnection::FileChooser chooser = StandardChooser;
    return chooser;
}

// On Windows "C:\Data" becomes "C:/Data/". An empty folder stays empty, since a lone slash would
// mean the root.
QString WithSlash(QString folder)
{
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
    return folder;
}

// INSERT INTO table (first n columns) VALUES (?, ...), or empty.
QString InsertSql(const QSqlDatabase& db, const QString& table, int columns)
{
    // Column names are read from the table, so the caller's values are matched by position and not
    // by name. A table that doesn't exist gives a record without fields and ends in the empty
    // result too.
    const QSqlRecord record = db.record(table);
    if (record.count() < columns) return {};
    QStringList names, marks;
    for (int i = 0; i < columns; ++i) {
        const QString quoted = QuoteSqlName(db, record.fieldName(i));
        if (quoted.isEmpty()) return {};
        names.append(quoted);
        marks.append(QStringLiteral("?"));
    }
    return QStringLiteral("Insert Into ") + QuoteSqlName(db, table) + QStringLiteral(" (") + names.join(", ")
           + QStringLiteral(") Values (") + marks.join(", ") + ')';
}

} // namespace

Tx60AdoConnection::Tx60AdoConnection(QObject* owner) : QObject(owner)
{
    // Qt keeps connections by name and replaces one that is added again under the same name, so
    // each object needs a name of its own.
    static QAtomicInt counter;
    connectionName_ = QStringLiteral("Tx60AdoConnection-%1").arg(counter.fetchAndAddRelaxed(1));
}

Tx60AdoConnection::~Tx60AdoConnection()
{
    if (ownsConnection_ && QSqlDatabase::contains(connectionName_)) {
        // The handle is a temporary that is gone before the next statement; removeDatabase must
        // not run while a handle is still in use. A connection taken over by UseConnection is left
        // as it is.
        QSqlDatabase::database(connectionName_, false).close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

QString Tx60AdoConnection::LimitTableName(const QString& name)
{
    return name.left(kMaxTableName);
}

QString Tx60AdoConnection::DataPassword() const
{
    return Base64Decode(passwordCoded_);
}

void Tx60AdoConnection::setDataPassword(const QString& password)
{
    passwordCoded_ = Base64Encode(password);
}

void Tx60AdoConnection::setIdentifier(const QString& key)
{
    // The key names the INI entry that holds the data folder, so a blank one falls back to the
    // default name.
    identifier_ = IsBlankQ60(key) ? QStringLiteral("Data path") : key;
}

void Tx60AdoConnection::UseConnection(const QString& connectionName)
{
    // Close and removal work on the old name and so must come before connectionName_ changes.
    // Afterwards Connect no longer looks for a file and expects the given name to be registered
    // with Qt.
    Close();
    if (ownsConnection_ && QSqlDatabase::contains(connectionName_)) QSqlDatabase::removeDatabase(connectionName_);
    connectionName_ = connectionName;
    ownsConnection_ = false;
}

QSqlDatabase Tx60AdoConnection::Database() const
{
    // The false keeps Qt from opening the database as a side effect; otherwise Connected would
    // open what it only means to test.
    return QSqlDatabase::database(connectionName_, false);
}

bool Tx60AdoConnection::Connected() const
{
    return QSqlDatabase::contains(connectionName_) && Database().isOpen();
}

void Tx60AdoConnection::Close()
{
    if (QSqlDatabase::contains(connectionName_)) Database().close();
}

// Hands back the former chooser so that a caller can restore it; an empty function brings back the
// standard dialog.
Tx60AdoConnection::FileChooser Tx60AdoConnection::SetFileChooser(FileChooser chooser)
{
    FileChooser previous = std::move(Chooser());
    Chooser() = chooser ? std::move(chooser) : FileChooser(StandardChooser);
    return previous;
}

bool Tx60AdoConnection::EnsureConnected()
{
    return Connected() || Connect();
}

bool Tx60AdoConnection::LocateDatabaseFile()
{
    QString folder = WithSlash(ReadIniSetting(QStringLiteral("App"), identifier_, AppFolder() + QStringLiteral("Data/")).toString());
    while (!QFileInfo(folder + _DatabaseFile).isFile()) {
        const QString chosen = Chooser()(folder, _DatabaseFile);
        if (chosen.isEmpty()) return false;
        // Only the folder of the chosen file is used, and the loop tests it again for
        // _DatabaseFile. With "main.db" wanted, choosing "D:/x/other.db" is accepted only if
        // "D:/x/main.db" exists; otherwise the chooser comes up again, starting in "D:/x/".
        folder = WithSlash(QFileInfo(chosen).absolutePath());
    }
    dataFolder_ = folder;
    try {
        WriteIniSetting(QStringLiteral("App"), identifier_, folder);
    } catch (const IniError& e) {
        ShowErrorMsg(e.message()); // the folder still serves this run
    }
    return true;
}

bool Tx60AdoConnection::Connect()
{
    if (Connected()) return true;
    QSqlDatabase db;
    if (ownsConnection_) {
        if (!LocateDatabaseFile()) return false;
        // After Close the name is still registered, so the existing connection is reused and not
        // added a second time.
        db = QSqlDatabase::contains(connectionName_) ? Database()
                                                      : QSqlDatabase::addDatabase(_DriverName, connectionName_);
        db.setDatabaseName(dataFolder_ + _DatabaseFile);
        db.setPassword(DataPassword());
    } else {
        db = Database();
    }
    if (!db.isValid() || !db.open()) {
        ShowErrorMsg(db.isValid() ? db.lastError().text()
                                  : QStringLiteral("The database driver %1 is not available.").arg(_DriverName));
        return false;
    }
    // Must follow the successful open: it calls OpenRecordset, whose EnsureConnected would
    // otherwise lead back into Connect.
    RegisterFunctions();
    return Connected();
}

QString Tx60AdoConnection::SelectSql(const QString& table, const QString& fieldExpr, const QString& where) const
{
    const QString quoted = QuoteSqlName(Database(), table);
    if (quoted.isEmpty()) return {};
    QString sql = QStringLiteral("Select ") + fieldExpr + QStringLiteral(" From ") + quoted;
    sql += IsBlankQ60(where) ? QStringLiteral(";") : QStringLiteral(" Where (") + where + QStringLiteral(");");
    return sql;
}

QString Tx60AdoConnection::CountExpression(const QString& countExpr) const
{
    // The star stays unquoted, because in quotes it would be taken for a column name.
    const QString counted = countExpr == QLatin1String("*") ? countExpr : QuoteSqlName(Database(), countExpr);
    if (counted.isEmpty()) return {};
    return QStringLiteral("Count (") + counted + QStringLiteral(") As The_Total_Count");
}

QString Tx60AdoConnection::CountSql(const QString& table, const QString& countExpr, const QString& where) const
{
    const QString expression = CountExpression(countExpr);
    return expression.isEmpty() ? QString() : SelectSql(table, expression, where);
}

void Tx60AdoConnection::GetFieldValue(const QString& table, const QString& fieldExpr, QVariant& value,
                                      const QString& where, const QVariantList& binds)
{
    // Lowered first, so that each early return below reports failure. Without a connection the
    // caller's value is not even set to 0.
    lastQueryOk_ = false;
    if (!EnsureConnected()) return;
    value = 0;
    const QString sql = SelectSql(table, fieldExpr, where);
    if (sql.isEmpty()) {
        ShowErrorMsg(QStringLiteral("Invalid table name (%1).").arg(table));
        return;
    }
    QSqlQuery query(Database());
    bool ok = query.prepare(sql);
    for (const QVariant& v : binds) query.addBindValue(SqlBindValue(Database(), v));
    ok = ok && query.exec();
    if (!ok) {
        ShowErrorMsg(query.lastError().text() + '\n' + sql);
        return;
    }
    // No row, or null in the first field, is not an error: value stays 0 and the flag still
    // becomes true.
    if (query.next() && !query.isNull(0)) value = query.value(0);
    lastQueryOk_ = true;
}

// Returns 0 both for no matching rows and for a failure; LastQueryOk tells the two apart.
int Tx60AdoConnection::CountRecords(const QString& table, const QString& countExpr, const QString& where,
                                    const QVariantList& binds)
{
    const QString expression = CountExpression(countExpr);
    if (expression.isEmpty()) {
        // GetFieldValue is not reached on this path, so the flag of an earlier query would
        // otherwise remain.
        lastQueryOk_ = false;
        ShowErrorMsg(QStringLiteral("Invalid field name (%1).").arg(countExpr));
        return 0;
    }
    QVariant value;
    GetFieldValue(table, expression, value, where, binds);
    return value.toInt();
}

std::unique_ptr<QSqlQuery> Tx60AdoConnection::OpenRecordset(const QString& sql, bool readOnly)
{
    if (!EnsureConnected()) return nullptr;
    auto query = std::make_unique<QSqlQuery>(Database());
    // Has to be set before exec. A forward-only query spares Qt from caching rows, but the caller
    // can then only move ahead.
    query->setForwardOnly(readOnly);
    if (!query->exec(sql)) {
        const QString message = query->lastError().text();
        ShowErrorMsg(message + '\n' + sql);
        AppendLogLine(QStringLiteral("OpenRecordset: ") + message + '\n' + sql);
        return nullptr;
    }
    return query;
}

// The declared type picks the form: the text it's becomes 'it''s', and a null number becomes Null.
// A null text becomes an empty literal, not Null. Dates and other types end in the abort.
QString Tx60AdoConnection::FieldValueAsString(const QSqlField& field)
{
    const QVariant v = field.value();
    switch (field.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar: {
        QString text = v.toString();
        return '\'' + text.replace('\'', QStringLiteral("''")) + '\'';
    }
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Double: case QMetaType::Float:
        // A number without a value still has to be valid SQL.
        return v.isNull() ? QStringLiteral("Null") : v.toString();
    case QMetaType::Bool:
        return BoolToTextQ60(v.toBool());
    default:
        ShowErrorMsgAbort(QStringLiteral("FieldValueAsString: Unsupported field data type for (") + field.name()
                          + QStringLiteral(")."));
    }
}

void Tx60AdoConnection::AddSecurity(Tx60AdoSecurity* security)
{
    if (security && !securities_.contains(security)) securities_.append(security);
}

void Tx60AdoConnection::RemoveSecurity(Tx60AdoSecurity* security)
{
    securities_.removeAll(security);
}

// Adds each listed function whose Func_id the functions table lacks, plus one permission row per
// user with all four rights granted. A new function with 3 users gives 1 function row and 3
// permission rows. Functions already present are left untouched, so rights changed since then
// survive the next start.
void Tx60AdoConnection::RegisterFunctions()
{
    securities_.removeAll(nullptr);
    // A program without security objects needs no rights tables, so they are not read at all.
    if (securities_.isEmpty()) return;
    QSqlDatabase db = Database();
    const QString funcs = QuoteSqlName(db, tableFunctions_);
    const QString perm = QuoteSqlName(db, tablePerm_);
    const QString users = QuoteSqlName(db, tableUsers_);
    if (funcs.isEmpty() || perm.isEmpty() || users.isEmpty()) return;

    auto funcRows = OpenRecordset(QStringLiteral("Select * From ") + funcs, false);
    if (!funcRows) return;
    auto permRows = OpenRecordset(QStringLiteral("Select * From ") + perm, false);
    if (!permRows) return;
    auto userRows = OpenRecordset(QStringLiteral("Select * From ") + users + QStringLiteral(" Where User_id>0"), false);
    if (!userRows) return;

    const int idColumn = funcRows->record().indexOf(QStringLiteral("Func_id"));
    if (idColumn < 0) return;
    QList<qint64> known;
    while (funcRows->next()) known.append(funcRows->value(idColumn).toLongLong());
    QVariantList userIds;
    while (userRows->next()) userIds.append(userRows->value(0));
    // The results are released before the transaction, since with some databases a commit fails
    // while a Select is still active.
    funcRows.reset();
    permRows.reset();
    userRows.reset();

    // The 5 and 6 must equal the number of values given to run below, in the order of the tables'
    // columns.
    const QString addFunction = InsertSql(db, tableFunctions_, 5);
    const QString addPermission = InsertSql(db, tablePerm_, 6);
    if (addFunction.isEmpty() || addPermission.isEmpty()) return;

    db.transaction();
    QSqlQuery insert(db);
    auto run = [&](const QString& sql, const QVariantList& values) {
        if (!insert.prepare(sql)) return false;
        for (const QVariant& v : values) insert.addBindValue(SqlBindValue(db, v));
        return insert.exec();
    };
    for (const QPointer<Tx60AdoSecurity>& security : securities_) {
        if (!security || known.contains(security->Func_id)) continue;
        const QString owner = security->parent() ? security->parent()->objectName() : QString();
        bool ok = run(addFunction, {security->Func_id, int(security->Func_type), security->Desc_a(),
                                    security->Desc_e(), owner});
        for (const QVariant& user : userIds)
            ok = ok && run(addPermission, {user, security->Func_id, true, true, true, true});
        if (!ok) {
            const QString message = insert.lastError().text() + '\n' + insert.lastQuery();
            // Takes back everything added in this pass, including functions that went in before
            // the failing one.
            db.rollback();
            ShowErrorMsg(message);
            return;
        }
        // Two objects may share a Func_id; the second then finds it here and is skipped, so the
        // function is entered once.
        known.append(security->Func_id);
    }
    db.commit();
}

} // namespace prismara
