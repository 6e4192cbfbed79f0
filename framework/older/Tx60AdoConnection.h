#pragma once
// The older set's database connection: finds its database file, opens it
// through Qt SQL and registers the program's functions in the rights tables.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlField>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QSqlQuery;

namespace prismara {

class Tx60AdoSecurity;

class Tx60AdoConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString _DatabaseFile MEMBER _DatabaseFile)
    Q_PROPERTY(QString _DataPassword READ DataPassword WRITE setDataPassword)
    Q_PROPERTY(QString _TableOptions READ TableOptions WRITE setTableOptions)
    Q_PROPERTY(QString _TableFunctions READ TableFunctions WRITE setTableFunctions)
    Q_PROPERTY(QString _TableUsers READ TableUsers WRITE setTableUsers)
    Q_PROPERTY(QString _TablePerm READ TablePerm WRITE setTablePerm)
    Q_PROPERTY(QString _Identifier READ Identifier WRITE setIdentifier)
    Q_PROPERTY(QString _DriverName MEMBER _DriverName)

public:
    // Asks for the database file when it is not where the INI file says:
    // gets the folder to start in and the file name; returns the chosen
    // file's full path, or an empty text when cancelled.
    using FileChooser = std::function<QString(const QString& folder, const QString& fileName)>;

    explicit Tx60AdoConnection(QObject* owner = nullptr);
    ~Tx60AdoConnection() override;

    // File of the database, relative to the data folder.
    QString _DatabaseFile;
    // Qt SQL driver of a file database (QSQLITE unless told otherwise).
    QString _DriverName = QStringLiteral("QSQLITE");

    QString DataPassword() const;
    void setDataPassword(const QString& password);
    QString TableOptions() const { return tableOptions_; }
    QString TableFunctions() const { return tableFunctions_; }
    QString TableUsers() const { return tableUsers_; }
    QString TablePerm() const { return tablePerm_; }
    void setTableOptions(const QString& name) { tableOptions_ = LimitTableName(name); }
    void setTableFunctions(const QString& name) { tableFunctions_ = LimitTableName(name); }
    void setTableUsers(const QString& name) { tableUsers_ = LimitTableName(name); }
    void setTablePerm(const QString& name) { tablePerm_ = LimitTableName(name); }
    QString Identifier() const { return identifier_; }
    void setIdentifier(const QString& key);

    // Works on a connection that someone else configured (any Qt SQL driver)
    // instead of a located file.
    void UseConnection(const QString& connectionName);
    QSqlDatabase Database() const;
    bool Connected() const;
    QString DataFolder() const { return dataFolder_; }
    void Close();

    bool EnsureConnected();
    bool Connect();
    bool LocateDatabaseFile();
    static FileChooser SetFileChooser(FileChooser chooser);

    // "Select <fieldExpr> From <table> Where (<where>);" with bound values.
    // value becomes 0, then the first field of the first row when not null.
    // table must be a plain name; fieldExpr and where are the caller's SQL.
    void GetFieldValue(const QString& table, const QString& fieldExpr, QVariant& value,
                       const QString& where = {}, const QVariantList& binds = {});
    int CountRecords(const QString& table, const QString& countExpr, const QString& where = {},
                     const QVariantList& binds = {});
    // The statements they run; empty when a name is not valid.
    QString SelectSql(const QString& table, const QString& fieldExpr, const QString& where) const;
    QString CountSql(const QString& table, const QString& countExpr, const QString& where) const;
    // Whether the last GetFieldValue/CountRecords ran.
    bool LastQueryOk() const { return lastQueryOk_; }

    // Runs a query of the caller's SQL and returns it positioned before the
    // first row, or null after reporting the error.
    std::unique_ptr<QSqlQuery> OpenRecordset(const QString& sql, bool readOnly);

    // The field's value as an SQL literal (texts quoted, quotes doubled).
    virtual QString FieldValueAsString(const QSqlField& field);

    void AddSecurity(Tx60AdoSecurity* security);
    void RemoveSecurity(Tx60AdoSecurity* security);

private:
    static QString LimitTableName(const QString& name);
    QString CountExpression(const QString& countExpr) const;
    void RegisterFunctions();

    QString passwordCoded_;
    QString tableOptions_ = QStringLiteral("Options");
    QString tableFunctions_ = QStringLiteral("sec_Functions");
    QString tableUsers_ = QStringLiteral("sec_Users");
    QString tablePerm_ = QStringLiteral("sec_Perm");
    QString identifier_ = QStringLiteral("Data path");
    QString connectionName_;
    bool ownsConnection_ = true;
    QString dataFolder_;
    bool lastQueryOk_ = false;
    QList<QPointer<Tx60AdoSecurity>> securities_;
};

} // namespace prismara
