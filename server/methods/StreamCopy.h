#pragma once
// Uploads reach a method as a stream; it is copied to a file in blocks of
// 16 KB, and the bytes of each block after the first are reported to the
// progress callback as JSON numbers (see ProgressCounts).
#include "platform/rpc/Value.h"

#include <QElapsedTimer>
#include <QIODevice>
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

// Counts reported to a progress callback that adds them up. Each report is a
// round trip to the client, so counts are gathered and sent at most every
// 100 ms; flush() sends what is left (the sum always arrives whole).
class ProgressCounts {
public:
    explicit ProgressCounts(rpc::Callback* callback) : callback_(callback) { timer_.start(); }
    void add(qint64 count);
    void flush();

private:
    rpc::Callback* callback_;
    QElapsedTimer timer_;
    qint64 pending_ = 0;
};

// Writes through to another device until `limit` bytes (not negative) have
// gone; a write past it fails with `refusal` as the error text, and
// passedLimit() tells so. Only for writing.
class CappedWriter : public QIODevice {
public:
    CappedWriter(QIODevice& target, qint64 limit, const QString& refusal);
    bool passedLimit() const { return passed_; }
    qint64 written() const { return written_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    QIODevice& target_;
    qint64 limit_;
    QString refusal_;
    qint64 written_ = 0;
    bool passed_ = false;
};

} // namespace prismara
