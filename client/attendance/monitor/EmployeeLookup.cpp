/*
 * Turns the operator's choice of table and columns into statements, runs the badge lookup, and
 * brings stored photos into local files. Names go through QuotedName, which answers an empty
 * string for a name it refuses, and the builders and checks treat that as a refusal. TableColumns
 * supplies the column list that CheckPick compares the choice with. TEmployeeFinder and
 * TPhotoCache each keep earlier answers, so repeated badges and photos cost no further server
 * calls while the object lives.
 */
#include "client/attendance/monitor/EmployeeLookup.h"

#include "client/imagectrl/ImageFiles.h"

#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/StoredDocuments.h"
#include "client/session/TableSchemaFields.h"
#include "framework/core/Log.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"

#include <QFile>
#include <QScopeGuard>
#include <QRegularExpression>

namespace prismara {

QString QuotedName(const QString& name)
{
    // Blanks are allowed one at a time between words: "Emp Data" becomes "[Emp Data]", while
    // "2Emp" and a name with two blanks in a row are refused. Brackets do not fit the pattern, so
    // a name cannot end its own quoting.
    static const QRegularExpression fit(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*( [A-Za-z0-9_]+)*$"));
    if (name.size() > 63 || !fit.match(name).hasMatch())
        return {};
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString CheckPick(const TTablePick& pick, const QStringList& columns)
{
    if (QuotedName(pick.table).isEmpty())
        return QStringLiteral("The table name \"%1\" cannot be used.").arg(pick.table);
    for (const QString& c : {pick.idField, pick.nameField, pick.photoField, pick.badgeField}) {
        // An unpicked column is fine here; the badge field alone is required, and that is checked
        // after the loop.
        if (c.isEmpty())
            continue;
        if (QuotedName(c).isEmpty() || !columns.contains(c, Qt::CaseInsensitive))
            return QStringLiteral("The column \"%1\" is not a column of %2.").arg(c, pick.table);
    }
    if (pick.badgeField.isEmpty())
        return QStringLiteral("Choose the badge field.");
    return {};
}

namespace {

QString SelectList(const TTablePick& pick, bool withBadge)
{
    // AutoNo is selected whatever was picked, because the row number is needed later to fetch a
    // stored photo.
    QStringList cols{QStringLiteral("[AutoNo]")};
    for (const QString& c : {pick.idField, withBadge ? pick.badgeField : QString(), pick.nameField, pick.photoField})
        if (!c.isEmpty())
            cols << QuotedName(c);
    // The same column may serve two purposes, such as ID and badge, and must then be selected
    // once.
    cols.removeDuplicates();
    return cols.join(QLatin1Char(','));
}

} // namespace

QString BadgeLookupSql(const TTablePick& pick, const QString& paddedBadge)
{
    // The empty statement tells Find to report no match without asking the server.
    if (!terminals::IsDigitsOnly(paddedBadge) || QuotedName(pick.badgeField).isEmpty())
        return {};
    // The badge column is left out of the selection because the caller already has its value.
    return QStringLiteral("Select %1 From %2 Where %3 = %4")
        .arg(SelectList(pick, false), QuotedName(pick.table), QuotedName(pick.badgeField), SqlTextLiteral(paddedBadge));
}

QString SearchSql(const TTablePick& pick, const QString& typedId, const QString& typedName, QString* error)
{
    QStringList where;
    const QString id = typedId.trimmed();
    // A blank or "0" sets no condition, the same reading that the monitor's Filter uses.
    if (!id.isEmpty() && id != QLatin1String("0")) {
        bool ok = false;
        const qlonglong n = id.toLongLong(&ok);
        // A typed ID is also refused when no ID column is picked, since there is nothing to
        // compare it with.
        if (!ok || pick.idField.isEmpty()) {
            if (error)
                *error = QStringLiteral("The ID must be a whole number.");
            return {};
        }
        where << QStringLiteral("%1 = %2").arg(QuotedName(pick.idField)).arg(n);
    }
    const QString name = typedName.trimmed();
    if (!name.isEmpty() && name != QLatin1String("0") && !pick.nameField.isEmpty())
        where << QStringLiteral("%1 = %2").arg(QuotedName(pick.nameField), SqlTextLiteral(name));
    // With ID "42" and no name the statement ends in "Where [EmpNo] = 42" for an ID column EmpNo.
    // With both typed, the two conditions are joined by "and"; with neither, all rows of the table
    // are selected.
    QString sql = QStringLiteral("Select %1 From %2").arg(SelectList(pick, true), QuotedName(pick.table));
    if (!where.isEmpty())
        sql += QStringLiteral(" Where ") + where.join(QStringLiteral(" and "));
    return sql;
}

QStringList TableColumns(const QString& table, QString* error)
{
    QStringList columns;
    const QString quoted = QuotedName(table);
    if (quoted.isEmpty()) {
        if (error)
            *error = QStringLiteral("The table name \"%1\" cannot be used.").arg(table);
        return columns;
    }
    // An exception here is logged and not passed on, so the empty query below still gets its
    // chance to supply the columns.
    try {
        if (const std::optional<QByteArray> packet = FetchTableSchema(MethodAdminClient(), table, CurrentUser.User_id)) {
            dataset::ClientDataSet schema;
            dataset::loadDataPacketXml(schema, *packet);
            for (schema.first(); !schema.eof(); schema.next())
                columns << schema.value(QStringLiteral("COLUMN_NAME")).toString();
        }
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("FillFieldsNames:") + QString::fromUtf8(e.what()));
    }
    if (columns.isEmpty()) {
        // A table without a stored schema: the columns of an empty answer.
        dataset::ClientDataSet empty;
        // The condition 1 = 0 is never true, so the answer carries the field definitions without
        // any rows.
        OpenRemoteDataSet(empty, QStringLiteral("FillFieldsNames"),
                          QStringLiteral("Select * From %1 Where 1 = 0").arg(quoted), true);
        for (const dataset::FieldDef& f : empty.fields())
            columns << f.name;
        MethodAdminClient().CloseProvider(QStringLiteral("FillFieldsNames"));
    }
    if (columns.isEmpty() && error)
        *error = QStringLiteral("The columns of %1 could not be read.").arg(table);
    return columns;
}

TEmployeeMatch TEmployeeFinder::Find(const QString& paddedBadge)
{
    // Answers without a match are kept as well, so a badge unknown to the table is not asked for
    // again on every punch.
    const auto cached = m_cache.constFind(paddedBadge);
    if (cached != m_cache.constEnd())
        return *cached;
    TEmployeeMatch match;
    const QString sql = BadgeLookupSql(m_pick, paddedBadge);
    if (!sql.isEmpty()) {
        dataset::ClientDataSet ds;
        OpenRemoteDataSet(ds, QStringLiteral("FindEmployee"), sql, true);
        if (ds.isActive() && !ds.isEmpty()) {
            ds.first();
            match.found = true;
            match.autoNo = ds.value(QStringLiteral("AutoNo")).toLongLong();
            // Without an ID column the badge stands in as the employee number: "000123" gives 123.
            match.empId = m_pick.idField.isEmpty() ? paddedBadge.toDouble() : ds.value(m_pick.idField).toDouble();
            match.name = m_pick.nameField.isEmpty() ? QString() : ds.value(m_pick.nameField).toString();
            if (!m_pick.photoField.isEmpty()) {
                const int at = ds.fieldIndex(m_pick.photoField);
                // A binary column holds the picture itself. Any other column holds the name of a
                // stored document, which TPhotoCache fetches later, when the picture is to be
                // shown.
                if (at >= 0 && ds.fields().at(at).isBlobLike() && !ds.fields().at(at).isText())
                    match.photo = ds.value(at).toByteArray();
                else if (at >= 0)
                    match.photoName = ds.value(at).toString();
            }
        } else if (!ds.isActive()) {
            m_error = QStringLiteral("FindEmployee: the lookup on %1 failed.").arg(m_pick.table);
        }
    }
    m_cache.insert(paddedBadge, match);
    return match;
}

QString TPhotoCache::LocalFile(const QString& table, const QString& photoField, qint64 autoNo, const QString& storedName)
{
    if (storedName.isEmpty())
        return {};
    // The stored name is part of the key, so a row that is given a new photo name is fetched
    // again.
    const QPair<qint64, QString> key(autoNo, storedName);
    const auto hit = m_files.constFind(key);
    // The file is checked on disk too, because a temporary file can be deleted while its entry
    // remains.
    if (hit != m_files.constEnd() && QFile::exists(*hit))
        return *hit;
    m_files.remove(key);
    const QByteArray bytes = FetchStoredDocument(qint32(autoNo), table, photoField, storedName);
    const QString local = NewTempFileName(QStringLiteral(".gif"), true);
    {
        // The inner block closes the file, and so flushes it, before the conversion reads it.
        QFile out(local);
        if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
    }
    // Kept as BMP, the one form every later reader of the cache takes.
    QString converted;
    // The raw download is removed on leaving the function, also when the conversion throws.
    const auto dropRaw = qScopeGuard([&local] { QFile::remove(local); });
    ConvertImageFile(local, 100, 3, converted);
    m_files.insert(key, converted);
    return converted;
}

bool IsPlainFileName(const QString& name)
{
    // Slashes, backslashes and colons do not fit the pattern, so the name cannot point into
    // another folder. It has 1 to 64 characters and cannot start with a dot or a blank.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_. -]{0,63}$"));
    return plain.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

} // namespace prismara
