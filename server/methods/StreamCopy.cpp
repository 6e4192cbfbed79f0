/*
 * Copies an upload block by block into a temporary file and reports the bytes to the client on the
 * way. Every failure in the copy loop ends in one message text, and whether that text is empty
 * decides between commit and cancel. CappedWriter stands apart from the copy and limits what
 * passes through it to another device.
 */
#include "server/methods/StreamCopy.h"
#include "framework/core/Log.h"

#include <QFile>
#include <QJsonValue>
#include <QSaveFile>

namespace prismara {

void NotifyCallback(rpc::Callback* callback, const QJsonValue& value)
{
    if (!callback)
        return;
    try {
        callback->execute(value);
    } catch (const std::exception&) {
        // Progress is a courtesy; the work goes on without it.
    }
}

void ProgressCounts::add(qint64 count)
{
    if (!callback_)
        return;
    pending_ += count;
    // The clock is looked at only when a count arrives, so the last counts stay pending until the
    // caller flushes. Five blocks of 16384 within 100 ms go out as one 81920.
    if (timer_.elapsed() >= 100)
        flush();
}

void ProgressCounts::flush()
{
    if (!callback_ || pending_ == 0)
        return;
    NotifyCallback(callback_, QJsonValue(static_cast<double>(pending_)));
    pending_ = 0;
    timer_.restart();
}

bool CopyStreamToFile(QIODevice& source, const QString& fileName, rpc::Callback* callback, QString* error,
                      qint64 maxBytes)
{
    // Written through a temporary file that only becomes fileName when the
    // whole stream arrived, so a broken upload leaves nothing behind.
    QSaveFile file(fileName);
    QString message;
    if (!file.open(QIODevice::WriteOnly)) {
        message = file.errorString();
    } else {
        QByteArray block(UploadBlockBytes, Qt::Uninitialized);
        ProgressCounts progress(callback);
        bool first = true;
        qint64 total = 0;
        for (;;) {
            const qint64 read = source.read(block.data(), UploadBlockBytes);
            if (read < 0) {
                message = source.errorString().isEmpty() ? QStringLiteral("The upload could not be read.")
                                                         : source.errorString();
                break;
            }
            total += read;
            // Checked before the block is written; a stream of exactly maxBytes still passes.
            if (maxBytes >= 0 && total > maxBytes) {
                message = QStringLiteral("The file is larger than the upload limit of %1 bytes.").arg(maxBytes);
                break;
            }
            if (read > 0 && file.write(block.constData(), read) != read) {
                message = file.errorString();
                break;
            }
            // The first block is left out: 40000 bytes read as 16384, 16384 and 7232 are reported
            // as 23616 in sum.
            if (!first)
                progress.add(read);
            first = false;
            if (read == 0)
                break;
        }
        progress.flush();
        if (message.isEmpty() && !file.commit())
            message = file.errorString();
    }
    if (message.isEmpty())
        return true;
    file.cancelWriting();
    WriteLogLine(QStringLiteral("CopyStreamToFile:") + message);
    if (error)
        *error = message;
    return false;
}

CappedWriter::CappedWriter(QIODevice& target, qint64 limit, const QString& refusal)
    : target_(target), limit_(limit), refusal_(refusal)
{
    // QIODevice refuses writes while closed, so the device opens itself here.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 CappedWriter::writeData(const char* data, qint64 size)
{
    // A write that does not fit is refused whole, and passed_ then refuses smaller ones too: with
    // limit 100 and 90 written, 20 more bytes fail and so do 5 after them.
    if (passed_ || written_ + size > limit_) {
        passed_ = true;
        setErrorString(refusal_);
        return -1;
    }
    const qint64 n = target_.write(data, size);
    if (n < 0) {
        setErrorString(target_.errorString());
        return -1;
    }
    // Counts what the target took, which may be less than size.
    written_ += n;
    return n;
}

} // namespace prismara
