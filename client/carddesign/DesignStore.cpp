/*
 * Moves a card design between the surfaces and the current row of a client dataset. Saving checks
 * that the table can be read, builds the report, passes it through a temporary file to get its
 * bytes and CRC, fills the row and then posts and applies it. Loading goes the other way: the
 * right and table name are checked, the stored bytes are parsed, and a reader rebuilds the
 * elements while a callback extracts asset pictures from the same row. The dataset's current row
 * is the state all steps share, so it must not move during a call.
 */
#include "client/carddesign/DesignStore.h"

#include "client/imagectrl/ImageFiles.h"
#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "framework/core/Language.h"
#include "framework/core/LetterPairs.h"
#include "framework/core/Log.h"
#include "framework/ui/Messages.h"
#include "framework/ui/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportFile.h"
#include "platform/sql/SqlDialect.h"

#include <QFile>
#include <stdexcept>

namespace prismara {

namespace {

constexpr int kPngFormat = 1;
constexpr int kBmpFormat = 3;

QString text1() { return BiDiText(QStringLiteral("اسم الجدول فارغ"), QStringLiteral("Table name is Empty")); }
QString text2()
{
    return BiDiText(QStringLiteral("ليس لديك صلاحية للقيام بهذه المهمة."),
                    QStringLiteral("You don't have permission to act this task."));
}
QString emptyDesignText() { return BiDiText(QStringLiteral("التصميم فارغ"), QStringLiteral("Empty Design")); }

// The fallback stands in for a null or missing value only; text that is no number still gives 0
// through toInt.
int intOf(const dataset::ClientDataSet& rows, const char* column, int fallback = 0)
{
    const QVariant v = rows.value(QString::fromLatin1(column));
    return v.isNull() || !v.isValid() ? fallback : v.toInt();
}

DesignPageChoices choicesOf(const dataset::ClientDataSet& rows)
{
    DesignPageChoices c;
    c.PaperType = intOf(rows, "Paper_type");
    c.PaperType2 = intOf(rows, "Paper_type2");
    c.DuplexType = intOf(rows, "Duplex_type");
    c.QrSeparator = rows.value(QStringLiteral("QR_Separator")).toString();
    // intOf gives 0 for a null Paper_type as well as for a stored 0, so this flag is what tells
    // the two apart.
    c.FromRow = !rows.isNull(QStringLiteral("Paper_type"));
    return c;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure, and flush brings out errors that buffering would otherwise
    // hide until the file closes.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Checks the table exists and can be read, without fetching any row.
bool probeTable(const QString& tableName)
{
    dataset::ClientDataSet probe;
    // BracketedTableName throws for a bad name before any SQL text exists, so the name enters the
    // statement only as a checked identifier.
    OpenRemoteDataSet(probe, kDesignProbeProvider,
                      QStringLiteral("select * from %1 where 1=2").arg(BracketedTableName(tableName)), true);
    // Taken before the provider is closed, so a failing close is logged and does not change the
    // answer.
    const bool opened = probe.isActive();
    try {
        MethodAdminClient().CloseProvider(kDesignProbeProvider);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("CloseProvider:") + QString::fromUtf8(e.what()));
    }
    return opened;
}

// Both load functions call this before they touch the row and rely on ShowErrorAbort not
// returning. The right is tested first, so a user lacking both sees the permission text.
void requireDesignRightAndTable(const QString& tableName)
{
    if (!CurrentUser.Create_Edit_Report)
        ShowErrorAbort(text2());
    if (tableName.isEmpty())
        ShowErrorAbort(text1());
}

// The current row's report, or nothing (with the reason shown when asked).
std::optional<QByteArray> storedReport(const dataset::ClientDataSet& rows, bool complain)
{
    if (!rows.isActive() || rows.isEmpty()) {
        ShowError(emptyDesignText());
        return std::nullopt;
    }
    // A row without a report name ends quietly even when complain is set; the message below is for
    // a named row that has no bytes.
    if (rows.value(QStringLiteral("Report_Name")).toString().isEmpty())
        return std::nullopt;
    const QVariant report = rows.value(QStringLiteral("Report"));
    if (report.isNull() || !report.isValid() || report.toByteArray().isEmpty()) {
        if (complain)
            ShowErrorAbort(emptyDesignText());
        return std::nullopt;
    }
    return report.toByteArray();
}

// Turns the row's bytes into a report model. A parse failure goes to the log and gives nothing,
// whatever complain says, so callers handle it like an absent report.
std::optional<report::TfrxReport> readStoredReport(const dataset::ClientDataSet& rows, bool complain)
{
    const std::optional<QByteArray> bytes = storedReport(rows, complain);
    if (!bytes)
        return std::nullopt;
    report::TfrxReport stored;
    QString error;
    if (!report::loadReport(*bytes, stored, [](const QString& line) { WriteLogLine(line); }, &error)) {
        WriteLogLine(QStringLiteral("LoadDesignFromReport:") + error);
        return std::nullopt;
    }
    return stored;
}

// The callback holds rows by reference, so it must run while the dataset lives and still stands on
// the design's row; both callers use it within a single reader call. The name stays "" when the
// blob is empty or its extraction fails.
AssetExtractor extractorFor(const dataset::ClientDataSet& rows)
{
    return [&rows](DesignAsset asset) {
        QString file;
        SaveFieldBlobToFile(rows, nullptr, AssetElementName(asset), file);
        return file;
    };
}

void applyRow(dataset::ClientDataSet& rows, const QString& providerName)
{
    ApplyRemoteDelta(rows, providerName);
}

} // namespace

QString NewTempReportFileName()
{
    return NewTempFileName(QStringLiteral(".fr3"), true);
}

// One surrounding pair of brackets is removed before the check, so "Cards" and "[Cards]" both give
// "[Cards]" and no name is wrapped twice.
QString BracketedTableName(const QString& tableName)
{
    QString plain = tableName;
    if (plain.startsWith(u'[') && plain.endsWith(u']'))
        plain = plain.mid(1, plain.size() - 2);
    if (!sql::SqlDialect::IsValidIdentifier(plain))
        throw std::invalid_argument("Invalid table name: " + tableName.toStdString());
    return u'[' + plain + u']';
}

QString DesignRowsSql(int tableId)
{
    return QStringLiteral("Select * from [Table_Reports] where [Table_Reports].[Table_id]=%1").arg(tableId);
}

void StoreAssetBlob(dataset::ClientDataSet& rows, const QString& column, const QString& fileName)
{
    QString png;
    ConvertImageFile(fileName, 100, kPngFormat, png);
    const QByteArray bytes = FileToMemoryStream(png);
    // Removed before the check below, so the temporary file is gone whether or not the read gave
    // bytes. The throw comes ahead of setValue, which leaves the column with its former value.
    QFile::remove(png);
    if (bytes.isEmpty())
        throw std::runtime_error("The converted picture could not be read: " + fileName.toStdString());
    rows.setValue(column, bytes);
}

// An asset name reads its column in the design row; another name is looked up in record and must
// be a blob-like column there. fileName is assigned only once a file is complete, so a caller can
// preset a default that survives an empty blob or an error.
void SaveFieldBlobToFile(const dataset::ClientDataSet& rows, const dataset::ClientDataSet* record, const QString& name,
                         QString& fileName)
{
    try {
        const std::optional<DesignAsset> asset = AssetOfName(name);
        QByteArray bytes;
        if (asset)
            bytes = rows.isActive() && !rows.isEmpty() ? rows.value(AssetColumn(*asset)).toByteArray() : QByteArray();
        else if (record && record->isActive() && !record->isEmpty() && record->fieldIndex(name) >= 0
                 && record->fieldDef(name).isBlobLike())
            bytes = record->value(name).toByteArray();
        if (bytes.isEmpty())
            return;
        // A record's own picture has no asset value, which compares unequal to Logo, so it gets
        // the .gif name like the assets other than the logo.
        const bool logo = asset == DesignAsset::Logo;
        const QString raw = NewTempFileName(logo ? QStringLiteral(".png") : QStringLiteral(".gif"), true);
        if (!writeFile(raw, bytes))
            throw std::runtime_error("cannot write " + raw.toStdString());
        if (!asset) {
            fileName = raw;   // a record's own picture is used as it stands
            return;
        }
        QString converted;
        // The logo ends up as PNG and the other assets as BMP; the raw copy is needed only as
        // input to this conversion.
        ConvertImageFile(raw, 100, logo ? kPngFormat : kBmpFormat, converted);
        QFile::remove(raw);
        fileName = converted;
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("SaveFieldBlobToFile:") + QString::fromUtf8(e.what()));
    }
}

bool SaveDesignToReport(dataset::ClientDataSet& rows, const QString& providerName, const QString& tableName,
                        const CardDesign& design, bool showMessage)
{
    if (!rows.isActive() || rows.isEmpty())
        ShowErrorAbort(emptyDesignText());
    if (!design.ReadOnlyReason.isEmpty())
        ShowErrorAbort(design.ReadOnlyReason);
    try {
        if (!probeTable(tableName))
            return false;

        // Built and written out before rows.edit(), so a failure up to that point leaves the row
        // unedited.
        const report::TfrxReport built = BuildDesignReport(design, choicesOf(rows));
        const QString file = NewTempReportFileName();
        QString error;
        if (!report::saveReportFile(built, file, &error))
            throw std::runtime_error(error.toStdString());
        const QByteArray bytes = FileToMemoryStream(file);
        // Computed from the same file the bytes were read from, so Report_CRC belongs to exactly
        // the stored Report; the file may go only after both reads.
        const qint32 crc = FileCrc32(file);
        QFile::remove(file);

        rows.edit();
        // The width decides for both dimensions: with 0 or null the surface's width and height are
        // written, while a row that already has a width, say 300, keeps both. Front and back are
        // decided separately.
        if (intOf(rows, "frpwidth") == 0) {
            rows.setValue(QStringLiteral("frpwidth"), design.Front.Size.width());
            rows.setValue(QStringLiteral("frpHieght"), design.Front.Size.height());
        }
        if (intOf(rows, "bpwidth") == 0) {
            rows.setValue(QStringLiteral("bpwidth"), design.Back.Size.width());
            rows.setValue(QStringLiteral("bpHieght"), design.Back.Size.height());
        }
        // A null name gets a default made from the table name and Rep_ID; a name within the limit
        // is left alone.
        const QVariant name = rows.value(QStringLiteral("Report_Name"));
        if (name.isNull() || !name.isValid())
            rows.setValue(QStringLiteral("Report_Name"), DefaultDesignName(tableName, intOf(rows, "Rep_ID")));
        else if (name.toString().size() > kMaxDesignNameLength)   // the column refuses longer names
            rows.setValue(QStringLiteral("Report_Name"), FitDesignName(name.toString()));
        rows.setValue(QStringLiteral("Report"), bytes);
        rows.setValue(QStringLiteral("Report_CRC"), crc);

        for (int i = 0; i < kDesignAssetCount; ++i) {
            const DesignAsset asset = DesignAsset(i);
            const QString& picture = design.assetFile(asset);
            if (picture.isEmpty()) {
                // A design without a file for this asset clears the column, so a picture removed
                // from the design also leaves the row.
                rows.setValue(AssetColumn(asset), QVariant());
                continue;
            }
            try {
                StoreAssetBlob(rows, AssetColumn(asset), picture);
            } catch (const std::exception& e) {
                // The design is saved without this picture; the stored one stays.
                WriteLogLine(QStringLiteral("Add Blob Field:") + QString::fromUtf8(e.what()));
            }
        }
        rows.post();
        applyRow(rows, providerName);
    } catch (const EAbortSilent&) {
        // Passed on as it is, ahead of the general handler, so it ends the command without the
        // error box below.
        throw;
    } catch (const std::exception& e) {
        // Before post the row is still being edited and cancel drops the half-filled values. After
        // post the state is Browse, so an exception while applying leaves the posted changes
        // pending.
        if (rows.state() != dataset::DataSetState::Browse && rows.isActive())
            rows.cancel();
        ShowError(QStringLiteral("SaveDesignToReport: ") + QString::fromUtf8(e.what()));
        return false;
    }
    if (showMessage)
        ShowMsg(BiDiText(QStringLiteral("تم حفظ تصميم البطاقة بنجاح."), QStringLiteral("Card Design saved successfully.")));
    return true;
}

bool LoadDesignFromReport(dataset::ClientDataSet& rows, const QString& tableName, CardDesign& design, bool complain)
{
    // Cleared ahead of the checks, so a load that fails does not leave the previous design's
    // picture files behind.
    design.AssetFiles = {};
    requireDesignRightAndTable(tableName);
    const std::optional<report::TfrxReport> stored = readStoredReport(rows, complain);
    if (!stored)
        return false;
    // Here the sizes come from the row, not from the report's pages, and they are set even when
    // the reader then finds no master-data band.
    design.Front.Size = QSize(intOf(rows, "frpwidth"), intOf(rows, "frpHieght"));
    design.Back.Size = QSize(intOf(rows, "bpwidth"), intOf(rows, "bpHieght"));
    return ReadDesignReport(*stored, design, extractorFor(rows));
}

void LoadDesignFromPageReport(dataset::ClientDataSet& rows, const QString& providerName, const QString& tableName,
                              CardDesign& design, bool complain)
{
    design.AssetFiles = {};
    requireDesignRightAndTable(tableName);
    const std::optional<report::TfrxReport> stored = readStoredReport(rows, complain);
    if (!stored)
        return;
    // The reader and its extractor finish with the row before it goes into edit. The sizes then
    // flow from the pages into the row, the reverse of LoadDesignFromReport.
    const PageDesignSizes sizes = ReadPageDesignReport(*stored, design, extractorFor(rows));
    rows.edit();
    rows.setValue(QStringLiteral("frpwidth"), sizes.Front.width());
    rows.setValue(QStringLiteral("frpHieght"), sizes.Front.height());
    rows.setValue(QStringLiteral("bpwidth"), sizes.Back.width());
    rows.setValue(QStringLiteral("bpHieght"), sizes.Back.height());
    rows.setValue(QStringLiteral("Paper_type"), sizes.PaperType);
    rows.setValue(QStringLiteral("Paper_type2"), sizes.PaperType2);
    rows.post();
    ApplyRemoteUpdates(rows, providerName, true);
}

} // namespace prismara
