/*
 * Moves pictures between the current record of the RecordStore and local files. A blob column
 * holds the bytes itself; another column holds the name of a file on the server, which is fetched,
 * converted to BMP and remembered in the shared PictureCache. Upload goes the other way: resize if
 * wanted, convert, then write the bytes to the column, or check the file in and write its name.
 * The methods act on the store's current row, so the caller must position it first.
 */
#include "client/records/pictures/RecordPictures.h"

#include "client/imagectrl/ImageFiles.h"
#include "client/imagectrl/ImgCtrl.h"
#include "client/records/entry/RecordStore.h"
#include "client/session/DataModule.h"
#include "client/session/ServerProxies.h"
#include "client/session/StoredDocuments.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/core/UserInfo.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/imaging/PictureCodec.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/imaging/PictureFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace prismara {

namespace {

const QString kSection = QStringLiteral("GenSetting");

void EnsureTempFolder()
{
    QDir().mkpath(TempFolder());
}

// Writes bytes into a new Temp file; the name says ".gif" whatever the
// content, readers recognise the format by the bytes.
QString BytesToTempFile(const QByteArray& bytes)
{
    EnsureTempFolder();
    const QString path = PictureTempFileName(QStringLiteral(".gif"), true);
    imaging::writeNewFile(path, bytes);
    return path;
}

QString NotAPictureText(const QString& file)
{
    return LangText(QStringLiteral("الملف \"%1\" ليس صورة").arg(QFileInfo(file).fileName()),
                    QStringLiteral("\"%1\" is not a picture").arg(QFileInfo(file).fileName()));
}

// A cut-off file: the record keeps the picture it has.
QString DamagedPictureText(const QString& file)
{
    return LangText(QStringLiteral("الملف \"%1\" تالف، ولم تستبدل به الصورة").arg(QFileInfo(file).fileName()),
                    QStringLiteral("\"%1\": the picture file is damaged; the picture was not replaced")
                        .arg(QFileInfo(file).fileName()));
}

} // namespace

// Starts from previous, so an unknown type such as "TIFF" leaves its FormatCode alone, while " png
// " is trimmed and upper-cased and gives 1.
PictureSettings PictureSettings::FromIni(const PictureSettings& previous)
{
    PictureSettings s = previous;
    s.ResizeBeforeSave = ReadIniSetting(kSection, QStringLiteral("ResizeImageBeforeSave"), false).toBool();
    const QString type = ReadIniSetting(kSection, QStringLiteral("ImageType"), QStringLiteral("GIF")).toString().trimmed().toUpper();
    // The position in this list is the format code, so the order must match the codes of
    // FormatCode.
    const QStringList names{QStringLiteral("GIF"), QStringLiteral("PNG"), QStringLiteral("JPG"), QStringLiteral("BMP")};
    if (names.contains(type))
        s.FormatCode = int(names.indexOf(type));
    s.Width = ReadIniSetting(kSection, QStringLiteral("ImageWidth"), 800).toInt();
    s.Height = ReadIniSetting(kSection, QStringLiteral("ImageHeight"), 600).toInt();
    // Text that is not a number reads as 0 and so also ends up at the default size.
    if (s.Width <= 0)
        s.Width = 800;
    if (s.Height <= 0)
        s.Height = 600;
    return s;
}

RecordPictures::RecordPictures(RecordStore& store, PictureCache& cache)
    : store_(store), cache_(cache), settings_(PictureSettings::FromIni(PictureSettings()))
{
}

// A memo counts as blob-like but holds text, so it is treated as a stored name. An unknown field
// has a negative index and gives false before the index is used.
bool RecordPictures::IsBlobField(const QString& field) const
{
    const auto& data = store_.data();
    const int index = data.fieldIndex(field);
    return index >= 0 && data.fields()[index].isBlobLike() && data.fields()[index].type != dataset::FieldType::Memo;
}

// An empty answer from the server gives an empty path and is not cached, so the next call asks
// again.
QString RecordPictures::fetchStored(const QString& field, int autoNo, const QString& storedName)
{
    const QString cached = cache_.FindPictureCacheEntry(QString(), 0, autoNo, storedName);
    if (!cached.isEmpty())
        return cached;
    const QByteArray bytes = FetchStoredDocument(autoNo, store_.tableName(), field, storedName);
    if (bytes.isEmpty())
        return {};
    const QString fetched = BytesToTempFile(bytes);
    QString bmp;
    // Format code 3 is BMP. The fetched file is only the converter's input and goes once the BMP
    // exists.
    ConvertImageFile(fetched, 100, 3, bmp);
    QFile::remove(fetched);
    cache_.AddPictureCacheEntry(autoNo, storedName, QString(), 0, bmp);
    return bmp;
}

// For a blob column each call writes a new Temp file; for a stored name the path is the cached
// file, shared by later calls, so it should not be deleted by the caller.
QString RecordPictures::PictureFile(const QString& field)
{
    const auto& data = store_.data();
    if (data.recordCount() == 0 || data.isNull(field))
        return {};
    if (IsBlobField(field))
        return BytesToTempFile(data.value(field).toByteArray());
    const QString stored = data.value(field).toString().trimmed();
    if (stored.isEmpty())
        return {};
    return fetchStored(field, data.value(QStringLiteral("AutoNo")).toInt(), stored);
}

// Blob bytes are decoded straight from memory without a Temp file. Exceptions are logged and
// become a null image, so callers need no handling of their own.
QImage RecordPictures::Picture(const QString& field)
{
    try {
        const auto& data = store_.data();
        if (data.recordCount() == 0 || data.isNull(field))
            return {};
        if (IsBlobField(field)) {
            QString reason;
            QImage image = imaging::decodePicture(data.value(field).toByteArray(), &reason);
            // An empty blob is simply a record without a picture and is not logged.
            if (image.isNull() && !data.value(field).toByteArray().isEmpty())
                WriteLogLine(QStringLiteral("LoadImages:") + field + u' ' + reason);
            return image;
        }
        const QString file = PictureFile(field);
        return file.isEmpty() ? QImage() : imaging::readPictureFile(file);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("LoadImages:") + QString::fromUtf8(e.what()));
        return {};
    }
}

// The picture is converted completely before the record is touched, so a bad file fails early. A
// blob column is then saved directly, while a stored file needs a saved record, a check-in and a
// second save.
void RecordPictures::Upload(const QString& field, const QString& file, PictureSource source,
                            const std::function<void(int, int)>& progress)
{
    EnsureTempFolder();
    QString converted;
    try {
        QString input = file;
        if (source != PictureSource::Camera && settings_.ResizeBeforeSave) {
            auto wait = TImgCtrl::CreateWait(false);
            wait->ResizeImageFile(file, settings_.Height, settings_.Width, 0, false, input);
        }
        ConvertImageFile(input, 100, settings_.FormatCode, converted);
        // input differs from file only when a resized copy was made; the operator's own file is
        // never removed.
        if (input != file)
            QFile::remove(input);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("Upload_Image:") + QString::fromUtf8(e.what()));
        // The imaging layer's damage text is the only thing that tells a cut-off picture from a
        // file that is no picture at all.
        if (QString::fromUtf8(e.what()).contains(QLatin1String(imaging::kDamagedPictureText)))
            throw RecordError(DamagedPictureText(file));
        throw RecordError(NotAPictureText(file));
    }
    QFile in(converted);
    if (!in.open(QIODevice::ReadOnly))
        throw RecordError(in.errorString());
    // The bytes are held in memory from here on, so the converted file can go before the record is
    // saved.
    const QByteArray bytes = in.readAll();
    in.close();
    QFile::remove(converted);

    auto& data = store_.data();
    if (IsBlobField(field)) {
        // A record already being inserted or edited keeps its state, and its other pending changes
        // are saved together with the picture.
        if (data.state() == dataset::DataSetState::Browse)
            data.edit();
        data.setValue(field, bytes);
        store_.save();
        return;
    }
    // A stored file belongs to a record the server has: save a new or
    // changed record first so that it has its AutoNo.
    if (data.state() != dataset::DataSetState::Browse || data.isNull(QStringLiteral("AutoNo")))
        store_.save();
    const int autoNo = data.value(QStringLiteral("AutoNo")).toInt();
    if (autoNo == 0)
        throw RecordError(LangText(QStringLiteral("يجب حفظ السجل أولا"), QStringLiteral("Save the record first")));
    rpc::CallbackPtr callback;
    if (progress)
        callback = std::make_shared<TMyCallBack>(progress);
    const QString stored = MethodAdminClient().DocCheckIn(autoNo, CurrentUser.User_id, store_.tableName(), field,
                                                          rpc::BytesStream(bytes), callback, store_.providerName());
    // An empty name means that the server refused the file; the field has not been changed at this
    // point.
    if (stored.isEmpty())
        throw RecordError(MethodAdminClient().ErrorMessage());
    try {
        data.edit();
        data.setValue(field, stored);
        store_.save();
    } catch (...) {
        // The record keeps its previous picture; the upload no record took
        // would stay on the server for ever.
        if (data.state() != dataset::DataSetState::Browse)
            data.cancel();
        DiscardUpload(stored);
        throw;
    }
    // Puts the uploaded bytes under the new name, so the reload that follows finds them locally.
    // This copy has the format of the settings, not the BMP that fetchStored caches.
    cache_.AddPictureCacheEntry(autoNo, stored, QString(), 0, BytesToTempFile(bytes));
}

// Runs while a failed save is being reported, so it lets no std::exception out and the caller can
// rethrow the original error.
void RecordPictures::DiscardUpload(const QString& storedName)
{
    try {
        if (!MethodAdminClient().DocDiscard(storedName))
            WriteLogLine(QStringLiteral("DocDiscard:") + MethodAdminClient().ErrorMessage());
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("DocDiscard:") + QString::fromUtf8(e.what()));
    }
}

// An already empty field returns without a save. For a stored name only the reference in the
// record is removed; no request to delete the server's file is made here.
void RecordPictures::Clear(const QString& field)
{
    auto& data = store_.data();
    if (data.recordCount() == 0 || data.isNull(field))
        return;
    if (data.state() == dataset::DataSetState::Browse)
        data.edit();
    data.setValue(field, QVariant());
    store_.save();
}

} // namespace prismara
