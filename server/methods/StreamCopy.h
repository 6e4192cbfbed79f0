#pragma once
// Uploads reach a method as a stream; it is copied to a file in blocks of
// 16 KB, and each block after the first (the last, empty read included) is
// reported to the progress callback as a JSON number of bytes.
#include "platform/rpc/Value.h"

#include <QString>

class QIODevice;

namespace prismara {

constexpr qint64 UploadBlockBytes = 16384;

// Copies source (from its current position) into a new file of that name.
// A failure is logged with the label "CopyStreamToFile" and the partial file
// is removed: false then, and the message in *error when given.
// A stream longer than maxBytes (when not negative) fails the same way.
bool CopyStreamToFile(QIODevice& source, const QString& fileName, rpc::Callback* callback,
                      QString* error = nullptr, qint64 maxBytes = -1);

// Sends one value to a callback when there is one; what it answers, and a
// failure of the client's callback, do not change the server's work.
void NotifyCallback(rpc::Callback* callback, const QJsonValue& value);

} // namespace prismara
