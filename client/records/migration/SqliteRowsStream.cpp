/*
 * Passes an SQLite source's packet from a reading thread to the sending thread through a bounded
 * queue of byte chunks. run() fills the queue through push(), and readData() empties it whenever
 * the sender reads from the device. One mutex guards the queue, the flags and the error. One
 * condition variable serves both sides: the reader waits on it for room, the sender for bytes. The
 * row counts live in the reader without a lock, so they are read after finish() has joined the
 * thread.
 */
#include "client/records/migration/SqliteRowsStream.h"
#include "client/records/migration/SqliteRowsPacket.h"

#include <cstring>

namespace prismara {

namespace {

// Rows per chunk, and how much may wait unsent before the reader pauses.
constexpr int kChunkRows = 2000;
// Tested before a chunk is added, so the queue can pass this by the size of one chunk.
constexpr qsizetype kMaxQueued = 16 * 1024 * 1024;

} // namespace

SqliteRowsStream::SqliteRowsStream(const QString& file, const QString& table, const QList<SourceColumn>& columns,
                                   const QList<dataset::FieldDef>& fields, qint64 totalRows,
                                   std::function<void(qint64, qint64)> progress)
    : reader_(std::make_unique<SqliteRowsReader>(file, table, columns, fields)),
      progress_(std::move(progress)), total_(totalRows)
{
    // No lock is needed for the head, as the thread does not exist yet; it starts last, once the
    // queue and the device are ready for it.
    chunks_.push_back(reader_->head());
    queued_ = chunks_.back().size();
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    thread_ = std::thread([this] { run(); });
}

SqliteRowsStream::~SqliteRowsStream()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void SqliteRowsStream::push(QByteArray chunk)
{
    std::unique_lock lock(mutex_);
    // stop_ ends the wait even when the queue is full; otherwise joining a reader that waits for
    // room would hang.
    changed_.wait(lock, [&] { return stop_ || queued_ < kMaxQueued; });
    queued_ += chunk.size();
    chunks_.push_back(std::move(chunk));
    changed_.notify_all();
}

void SqliteRowsStream::run()
{
    QString failure;
    try {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stop_)
                    break;
            }
            QByteArray chunk;
            const bool more = reader_->read(chunk, kChunkRows);
            // An atomic copy for readData(), which must not touch the reader while this thread
            // uses it.
            rowsRead_ = reader_->rowsRead();
            if (!more)
                chunk += SqliteRowsReader::tail();
            push(std::move(chunk));
            if (!more)
                break;
        }
    } catch (const std::exception& e) {
        // No tail: the packet stays cut short and the server refuses it.
        failure = QString::fromUtf8(e.what());
    }
    // Reached after success, stop and failure alike, so a sender waiting on an empty queue is
    // woken in each case.
    std::lock_guard lock(mutex_);
    error_ = failure;
    done_ = true;
    changed_.notify_all();
}

qint64 SqliteRowsStream::readData(char* data, qint64 maxSize)
{
    qint64 copied = 0;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !chunks_.empty() || done_; });
        // One call may span chunks: with 100 bytes asked for and 60 left in the front chunk, it
        // takes those 60, drops the chunk and takes 40 from the next.
        while (copied < maxSize && !chunks_.empty()) {
            const QByteArray& front = chunks_.front();
            const qint64 n = std::min<qint64>(maxSize - copied, front.size() - offset_);
            std::memcpy(data + copied, front.constData() + offset_, size_t(n));
            copied += n;
            offset_ += n;
            if (offset_ == front.size()) {
                queued_ -= front.size();
                chunks_.pop_front();
                offset_ = 0;
            }
        }
    }
    changed_.notify_all();
    const qint64 read = rowsRead_;
    if (progress_ && read - reported_ >= 500) {
        reported_ = read;
        progress_(read, total_);
    }
    return copied;
}

void SqliteRowsStream::finish()
{
    {
        // A call that ended before it sent everything leaves the reader
        // waiting for room: it stops there.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
    if (progress_) {
        const qint64 read = rowsRead_;
        // A negative total means the count is unknown; the rows read then stand for both figures.
        progress_(read, total_ < 0 ? read : total_);
    }
}

QString SqliteRowsStream::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

int SqliteRowsStream::rowsWritten() const
{
    return reader_->rowsWritten();
}

int SqliteRowsStream::blankRowsSkipped() const
{
    return reader_->blankRowsSkipped();
}

} // namespace prismara
