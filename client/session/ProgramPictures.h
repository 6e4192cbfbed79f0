#pragma once
#include <QString>
#include <QVariant>
#include <QVector>

class QLabel;
class QProgressBar;

namespace prismara {

// One cached program picture (for example the logo).
struct TImages_List {
    QVariant Key;        // the picture's role, e.g. "Logo"
    QString Name;        // stored-file name on the server (32 hex digits)
    QString LocalPath;   // the local copy
    QString Text;
    qint32 Number = 0;
};

// The cache of program pictures uploaded to or fetched from the server.
struct TList_Image {
    QVector<TImages_List> Items;
};

// The key that program-picture uploads carry; the server holds the same
// value (INI Security/UploadKey, as on the server).
QString UploadKey();

void AddProgramPicture(TList_Image& list, const QVariant& key, const QString& name, const QString& localPath);
// The last entry with that name and key whose local file still exists; an
// entry whose file is gone forgets its name.
bool FindProgramPicture(TList_Image& list, const QString& name, const QVariant& key, int& index, QString& localPath);
// Stores a picture file on the server (resized when asked, as GIF) and
// caches it; name stays empty on failure (logged).
void UploadProgramPicture(TList_Image& list, QProgressBar* bar, QString& name, bool resize, const QString& key,
                          const QString& tag, const QString& fileName);
// A local copy of a program picture, downloaded only when not cached.
void FetchProgramPicture(TList_Image& list, const QString& key, const QString& name, QString& localPath);
// Shows a program picture in a label (cleared first).
void ShowProgramPicture(TList_Image& list, QLabel* image, const QString& key, const QString& name);

} // namespace prismara
