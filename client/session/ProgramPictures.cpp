/*
 * Sends program pictures to the server, fetches them back and shows them, while a list owned by
 * the caller remembers the local copies. An upload converts the file to GIF, checks it in and
 * lists a BMP copy under the name the server returns. A fetch searches that list first and
 * downloads only when no matching file is left on disk; showing a picture goes through the fetch.
 * These three steps log standard exceptions instead of passing them on, so callers judge the
 * outcome by the name, path or label.
 */
#include "client/session/ProgramPictures.h"

#include "common/settings/UploadKey.h"

#include "client/imagectrl/ImageFiles.h"
#include "client/imagectrl/ImgCtrl.h"
#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/ServerProxies.h"
#include "common/wire/WireText.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>

namespace prismara {

namespace {

QString MessageOf(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Format codes of ConvertImageFile.
constexpr int kGif = 0;
constexpr int kBmp = 3;

} // namespace

QString UploadKey()
{
    return UploadKeySetting();
}

// Does not look for an existing entry; the callers here search with FindProgramPicture first.
void AddProgramPicture(TList_Image& list, const QVariant& key, const QString& name, const QString& localPath)
{
    list.Items.append(TImages_List{key, name, localPath, QString(), 0});
}

bool FindProgramPicture(TList_Image& list, const QString& name, const QVariant& key, int& index, QString& localPath)
{
    index = -1;
    bool found = false;
    // Runs to the end even after a hit, so the last usable match wins and stale matches are
    // cleaned up on the way. When nothing is found, index is -1 and localPath keeps its old value.
    for (int i = 0; i < list.Items.size(); ++i) {
        TImages_List& item = list.Items[i];
        if (item.Name != name || item.Key != key)
            continue;
        if (QFileInfo::exists(item.LocalPath)) {
            index = i;
            localPath = item.LocalPath;
            found = true;
        } else {
            // The entry's file is gone. Blanking the name keeps later searches for a real name
            // from matching it, and leaving the entry in place keeps the other indexes valid.
            item.Name.clear();
        }
    }
    return found;
}

void UploadProgramPicture(TList_Image& list, QProgressBar* bar, QString& name, bool resize, const QString& key,
                          const QString& tag, const QString& fileName)
{
    // An empty name afterwards means no check-in was completed. An error in the BMP conversion
    // further down still leaves the server's name set.
    name.clear();
    try {
        auto wait = TImgCtrl::CreateWait(false);
        QString work = fileName;
        if (resize) {
            const QString section = QStringLiteral("GenSetting");
            int width = ReadIniSetting(section, QStringLiteral("ImageWidth"), 0).toInt();
            int height = ReadIniSetting(section, QStringLiteral("ImageHeight"), 0).toInt();
            // One missing dimension replaces both: a width of 1024 with height 0 becomes 800 by
            // 600, and that pair is written back to the INI file.
            if (width == 0 || height == 0) {
                width = 800;
                height = 600;
                WriteIniSetting(section, QStringLiteral("ImageWidth"), width);
                WriteIniSetting(section, QStringLiteral("ImageHeight"), height);
            }
            // Camera pictures keep their size, so work still names the original file.
            if (tag != QLatin1String("Camera"))
                wait->ResizeImageFile(fileName, height, width, 0, false, work);
        }
        QString gif;
        ConvertImageFile(work, 100, kGif, gif);
        auto stream = std::make_shared<QFile>(gif);
        if (!stream->open(QIODevice::ReadOnly))
            throw std::runtime_error(stream->errorString().toStdString());
        // The bar counts in int, so larger sizes are capped at INT_MAX.
        if (bar)
            bar->setMaximum(int(qMin<qint64>(stream->size(), INT_MAX)));
        auto callback = std::make_shared<TMyCallBack>(bar);
        name = MethodAdminClient().DocCheckIn_2(CurrentUser.User_id, EncodeNameText(UploadKey()), stream, callback);
        if (bar)
            bar->setValue(bar->maximum());
        if (name.isEmpty())
            return;
        int index = -1;
        QString local;
        QString bmp;
        // If the returned name is already listed with a file on disk, its BMP is made from that
        // local copy and the entry is updated; otherwise the GIF just sent is the source of a new
        // entry.
        if (FindProgramPicture(list, name, key, index, local)) {
            ConvertImageFile(local, 100, kBmp, bmp);
            list.Items[index].Key = key;
            list.Items[index].Name = name;
            list.Items[index].LocalPath = bmp;
        } else {
            ConvertImageFile(gif, 100, kBmp, bmp);
            AddProgramPicture(list, key, name, bmp);
        }
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("Upload_APPImage:") + MessageOf(e));
    }
}

void FetchProgramPicture(TList_Image& list, const QString& key, const QString& name, QString& localPath)
{
    localPath.clear();
    if (name.isEmpty())
        return;
    try {
        int index = -1;
        if (FindProgramPicture(list, name, key, index, localPath))
            return;
        const QString target = NewTempFileName(QStringLiteral(".gif"), true);
        qint32 fileIndex = -1;
        rpc::StreamPtr stream = MethodAdminClient().DocCopyOutForPreview_2(CurrentUser.User_id, name, fileIndex);
        // No stream leaves localPath empty, which tells the caller there is no picture.
        if (!stream)
            return;
        {
            // The enclosing block closes the file, and so flushes it, before its path is handed
            // out.
            QFile out(target);
            if (!out.open(QIODevice::WriteOnly))
                throw std::runtime_error(out.errorString().toStdString());
            char block[2048];
            for (;;) {
                const qint64 n = stream->read(block, sizeof block);
                if (n <= 0)
                    break;
                out.write(block, n);
            }
        }
        // The picture is already on disk, so a failure to release the server's list is logged and
        // the fetch still succeeds.
        try {
            MethodAdminClient().FreeFileList(fileIndex);
        } catch (const std::exception& e) {
            WriteLogLine(QStringLiteral("Metho_FreeF_List:") + MessageOf(e));
        }
        localPath = target;
        AddProgramPicture(list, key, name, target);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("LoadImages:") + MessageOf(e));
        // Keeps a path from being returned when an error came after it was set.
        localPath.clear();
    }
}

void ShowProgramPicture(TList_Image& list, QLabel* image, const QString& key, const QString& name)
{
    if (!image)
        return;
    try {
        // Cleared first so that the previous picture does not remain when the new one is missing
        // or unreadable.
        image->clear();
        if (name.isEmpty())
            return;
        QString local;
        FetchProgramPicture(list, key, name, local);
        if (local.isEmpty())
            return;
        QPixmap picture;
        // Loading from memory lets Qt detect the format from the contents, so GIF downloads and
        // BMP copies both work.
        if (picture.loadFromData(FileToMemoryStream(local))) {
            image->setPixmap(picture);
            image->raise();
            image->update();
            // Paints the picture at once, but other waiting events are handled too, so their
            // handlers can run before this function returns.
            QCoreApplication::processEvents();
        }
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("LoadImages:") + MessageOf(e));
    }
}

} // namespace prismara
