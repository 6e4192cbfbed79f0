/*
 * Reads a card table's columns and first record, and keeps its design rows in a client data set
 * whose changes go to the server through ApplyRemoteDelta. The writers expect rows opened by
 * OpenWizardRows, and several act on its current row, so the caller positions it first. A new row
 * begins in AppendWizardRow, is then filled and posted, and only after that applied. The Report
 * column steers the rest: flag and picture edits of a row without a report wait locally, while a
 * row that holds one is refreshed, edited and sent at once.
 */
#include "client/carddesign/wizard/CardWizardStore.h"

#include "client/carddesign/CardDesign.h"
#include "client/carddesign/DesignStore.h"
#include "client/imagectrl/ImageFiles.h"
#include "client/imagectrl/ImgCtrl.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "framework/core/LetterPairs.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportFile.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <stdexcept>

namespace prismara {
namespace {

// The order counts: CopyCurrentDesign pairs saved values with these names by index and takes index
// 0 as the logo.
const QStringList kPictureColumns = {QStringLiteral("Logo_Pict"), QStringLiteral("Footer_Page1"),
                                     QStringLiteral("Footer_Page2")};

// The columns have already been read when this runs, so an exception from closing is swallowed and
// does not cost the caller the result.
void CloseProviderQuietly(const QString& provider)
{
    try {
        MethodAdminClient().CloseProvider(provider);
    } catch (const std::exception&) {
    }
}

// Table "Staff" with Rep_ID 3 gives "Staff_3.fr3", which then passes through FitDesignName.
QString GeneratedName(const QString& tableName, int repId)
{
    return FitDesignName(tableName + u'_' + QString::number(repId) + QStringLiteral(".fr3"));
}

// The stored CRC is the file CRC of the report file the row holds.
qint32 ReportCrc(const QByteArray& bytes)
{
    const QString file = NewTempReportFileName();
    QFile out(file);
    // A short write fails like a failed open, because the checksum of a truncated file would not
    // belong to the stored bytes.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw std::runtime_error(out.errorString().toStdString());
    // Closing flushes the buffered bytes; FileCrc32 reads the file by name and could otherwise see
    // only part of it.
    out.close();
    const qint32 crc = FileCrc32(file);
    QFile::remove(file);
    return crc;
}

} // namespace

// The query's condition is never true, so it brings the field definitions without any record. A
// probe that does not become active gives an empty list.
QList<WizardColumn> ReadWizardColumns(const QString& tableName)
{
    QList<WizardColumn> columns;
    dataset::ClientDataSet probe;
    OpenRemoteDataSet(probe, kWizardColumnsProvider,
                      QStringLiteral("select * from %1 where 1=2").arg(BracketedTableName(tableName)), true);
    if (probe.isActive()) {
        for (const dataset::FieldDef& field : probe.fields()) {
            WizardColumn column;
            column.Name = field.name;
            column.Size = field.size;
            column.Memo = field.type == dataset::FieldType::Memo;
            // Memo is decided first and excluded here, so a column is never both long text and
            // picture.
            column.Blob = field.isBlobLike() && !column.Memo;
            columns << column;
        }
    }
    CloseProviderQuietly(kWizardColumnsProvider);
    return columns;
}

void OpenFirstRecord(dataset::ClientDataSet& record, const QString& tableName)
{
    const QString table = BracketedTableName(tableName);
    // Both %1 places take the same bracketed name. In an empty table the minimum is null, which
    // matches nothing, so record opens without a row.
    OpenRemoteDataSet(record, kWizardRecordProvider,
                      QStringLiteral("select * from %1 where AutoNo = (select min(AutoNo) from %1)").arg(table), true);
}

// Opened under the provider name that the later ApplyRemoteDelta calls use for the same rows.
void OpenWizardRows(dataset::ClientDataSet& rows, int tableId)
{
    OpenRemoteDataSet(rows, kWizardRowsProvider, DesignRowsSql(tableId), true);
}

// Leaves the new row current and unposted; the caller fills in the other columns, posts and
// applies.
void AppendWizardRow(dataset::ClientDataSet& rows, int tableId)
{
    // The id is fetched before the append, so a failing call leaves no half-made row behind. The
    // filter numbers the designs separately for each Table_id.
    const int repId = MethodAdminClient().Get_Next_ID(QStringLiteral("Table_Reports"), QStringLiteral("Rep_ID"),
                                                      QStringLiteral("Table_id=") + QString::number(tableId));
    rows.append();
    rows.setValue(QStringLiteral("Table_id"), tableId);
    rows.setValue(QStringLiteral("Rep_ID"), repId);
}

QString StoreGeneratedReport(dataset::ClientDataSet& rows, int tableId, const QString& tableName,
                             const report::TfrxReport& report)
{
    const QByteArray bytes = report::saveReport(report);
    // An empty set or a current row that already holds a report leads to a new row, so a stored
    // design is not overwritten. A current row without a report is filled in place.
    if (rows.isEmpty() || !rows.value(QStringLiteral("Report")).toByteArray().isEmpty()) {
        AppendWizardRow(rows, tableId);
        rows.setValue(QStringLiteral("Report_Name"),
                      GeneratedName(tableName, rows.value(QStringLiteral("Rep_ID")).toInt()));
    } else {
        rows.edit();
        // A name the row already has is kept; only a blank one is generated.
        if (rows.value(QStringLiteral("Report_Name")).toString().isEmpty())
            rows.setValue(QStringLiteral("Report_Name"),
                          GeneratedName(tableName, rows.value(QStringLiteral("Rep_ID")).toInt()));
    }
    rows.setValue(QStringLiteral("Report"), bytes);
    // Taken from the same bytes as the Report column, so the two agree.
    rows.setValue(QStringLiteral("Report_CRC"), ReportCrc(bytes));
    rows.post();
    ApplyRemoteDelta(rows, kWizardRowsProvider);
    return rows.value(QStringLiteral("Report_Name")).toString();
}

bool CopyReportFromFile(dataset::ClientDataSet& rows, int tableId, const QString& fileName, QString* error)
{
    // Loaded only as a test and then dropped; a file that cannot be loaded returns before any row
    // is added.
    report::TfrxReport probe;
    if (!report::loadReportFile(fileName, probe, {}, error))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The file's bytes are stored as they are, not saved again from probe, so the CRC of the file
    // also fits the Report column.
    const QByteArray bytes = file.readAll();
    AppendWizardRow(rows, tableId);
    rows.setValue(QStringLiteral("Report_CRC"), FileCrc32(fileName));
    rows.setValue(QStringLiteral("Report_Name"), FitDesignName(QFileInfo(fileName).fileName()));
    rows.setValue(QStringLiteral("Report"), bytes);
    rows.post();
    ApplyRemoteDelta(rows, kWizardRowsProvider);
    return true;
}

void CopyCurrentDesign(dataset::ClientDataSet& rows, int tableId)
{
    // Everything is read before the append, which makes the new row current; later reads would
    // return the new row's values.
    const QString name = rows.value(QStringLiteral("Report_Name")).toString();
    const QVariant report = rows.value(QStringLiteral("Report"));
    const QVariant crc = rows.value(QStringLiteral("Report_CRC"));
    QList<QVariant> pictures;
    for (const QString& column : kPictureColumns)
        pictures << rows.value(column);
    AppendWizardRow(rows, tableId);
    rows.setValue(QStringLiteral("Report_Name"), CopyDesignName(name));
    // Empty pictures are skipped, which leaves those columns of the new row unset.
    for (int i = 0; i < kPictureColumns.size(); ++i)
        if (!pictures[i].toByteArray().isEmpty())
            rows.setValue(kPictureColumns[i], pictures[i]);
    // Index 0 is the logo. The flag follows from the picture being present and is not read from
    // the source row.
    if (!pictures[0].toByteArray().isEmpty())
        rows.setValue(QStringLiteral("PrintLogo"), 1);
    rows.setValue(QStringLiteral("Report_CRC"), crc);
    rows.setValue(QStringLiteral("Report"), report);
    rows.post();
    ApplyRemoteDelta(rows, kWizardRowsProvider);
}

void DeleteCurrentDesign(dataset::ClientDataSet& rows)
{
    rows.deleteRecord();
    ApplyRemoteDelta(rows, kWizardRowsProvider);
}

namespace {

// A row already sent is read back first: the server filled its defaults,
// and an update must name the row as the server keeps it.
void EditAsStored(dataset::ClientDataSet& rows)
{
    if (!rows.value(QStringLiteral("Report")).toByteArray().isEmpty()) {
        // Kept before the refresh, which reloads the rows, so that the same design can be found
        // again afterwards.
        const QVariant repId = rows.value(QStringLiteral("Rep_ID"));
        RefreshRemoteDataSet(rows);
        // Without this stop the edit would go to whichever row is current after the refresh.
        if (!rows.locate(QStringLiteral("Rep_ID"), {repId}))
            throw std::runtime_error("The design row was deleted by another user.");
    }
    rows.edit();
}

void PostAndSend(dataset::ClientDataSet& rows)
{
    rows.post();
    // A row without a report stays pending here; StoreGeneratedReport sends it together with its
    // report.
    if (!rows.value(QStringLiteral("Report")).toByteArray().isEmpty())
        ApplyRemoteDelta(rows, kWizardRowsProvider);
}

} // namespace

void SetDesignFlag(dataset::ClientDataSet& rows, const QString& column, bool on)
{
    if (!rows.isActive() || rows.isEmpty())
        return;
    EditAsStored(rows);
    rows.setValue(column, on ? 1 : 0);
    PostAndSend(rows);
}

void StoreDesignPicture(dataset::ClientDataSet& rows, const QString& column, const QString& pictureFile,
                        double labelWidthMm, double labelHeightMm, int pixelsPerInch)
{
    if (!rows.isActive() || rows.isEmpty())
        return;
    // A label of 100 x 50 mm gives a picture 1000 pixels wide and 125 high.
    const int width = int(std::lround(labelWidthMm * 10));
    const int height = int(std::lround(labelHeightMm * 10 / 4));
    QString resized;
    QString png;
    // The window stays hidden; it is created only for its resize method.
    auto wait = TImgCtrl::CreateWait(false);
    // Height goes before width in this call. The result is an intermediate BMP, removed once the
    // PNG has been written from it.
    wait->ResizeImageFile(pictureFile, height, width, pixelsPerInch, false, resized);
    ConvertImageFile(resized, 100, 1, png);
    QFile::remove(resized);
    QFile file(png);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    file.close();
    QFile::remove(png);
    // Editing starts only when the PNG bytes are in memory, so a failed resize or conversion
    // leaves the row untouched.
    EditAsStored(rows);
    rows.setValue(column, bytes);
    PostAndSend(rows);
}

// False also for a closed or empty data set, so callers need not check for a row first.
bool LoadRowReport(const dataset::ClientDataSet& rows, report::TfrxReport& report)
{
    if (!rows.isActive() || rows.isEmpty())
        return false;
    const QByteArray bytes = rows.value(QStringLiteral("Report")).toByteArray();
    return !bytes.isEmpty() && report::loadReport(bytes, report);
}

} // namespace prismara
