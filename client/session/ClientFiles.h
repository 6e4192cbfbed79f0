#pragma once
#include <QByteArray>
#include <QString>

namespace prismara {

// This running client's own Temp folder: Temp/<process id>/ under the
// program folder, so two clients on one machine never delete each other's
// files. Ends with '/'.
QString ProcessTempFolder();

// A new temporary name: 32 upper-case hex digits of a new GUID (its bytes in
// memory order); with withPath, ProcessTempFolder() + digits + extension.
// Creates the folder when it is missing.
QString NewTempFileName(const QString& extension, bool withPath);

// ClearFolder (framework/core/TempFolder.h) on this client's own Temp folder (ProcessTempFolder()).
void ClearProcessTempFolder() noexcept;
// Removes the Temp/<pid>/ folders of clients that no longer run.
void RemoveStaleClientTempFolders() noexcept;

// The whole file in memory (empty when it cannot be read).
QByteArray FileToMemoryStream(const QString& fileName);

// Day "/" month "/" year with 2, 2 and 4 digits (ASCII digits in both languages).
QString YMDToDMYText(int ymd);

// Picture settings of the INI section GenSetting.
struct TPictureSettings {
    bool ResizeImageBeforeSave = false;
    int ImageTypeCode = 0;      // 0 GIF, 1 PNG, 2 JPG, 3 BMP
    QString ImageExt;           // ".gif" ...; empty until a valid type was read
    int ImageWidth = 800;
    int ImageHeight = 600;
};
extern TPictureSettings PictureSettings;
void LoadPictureSettings();

} // namespace prismara
