#pragma once

// Camera mode of the picture viewer: the folder an outside camera program
// writes into, checked before anything in it is deleted, and watched for
// pictures that are complete.

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace prismara {

// The folder may be emptied and watched only when it is an absolute path of
// an existing folder other than "/", the home folder, the program folder or
// its Temp folder. False with a message for the operator otherwise.
bool CheckCameraFolder(const QString& folder, QString& message);

// Starts the camera program without waiting for it and without a shell (no
// arguments); any executable. False when it cannot be started.
bool StartCameraProgram(const QString& program);

class CameraFolderWatch {
public:
    explicit CameraFolderWatch(QString folder) : m_folder(std::move(folder)) {}

    // Files that became ready since the last call, oldest first: a file is
    // ready once its size and time stayed the same from one call to the next
    // and it decodes as a picture (a file still being written does neither).
    QStringList Poll();
    // Marks a file as handed out already.
    void Known(const QString& path) { m_reported.insert(path); }

private:
    struct Seen {
        qint64 size = -1;
        QDateTime modified;
    };
    QString m_folder;
    QHash<QString, Seen> m_seen;
    QSet<QString> m_reported;
};

} // namespace prismara
