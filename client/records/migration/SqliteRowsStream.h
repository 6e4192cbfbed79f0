#pragma once
// An SQLite source's rows packet as a stream that a reading thread fills
// while the call sends it: the reading and the upload overlap instead of
// following each other. read() blocks until bytes are there and gives 0 at
// the end. A source that fails part way leaves the packet cut short (the
// server then refuses it and keeps nothing); error() tells why.
#include "client/records/migration/MigrationSource.h"
#include "platform/dataset/FieldDef.h"

#include <QByteArray>
#include <QIODevice>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace prismara {

class SqliteRowsReader;

class SqliteRowsStream : public QIODevice {
public:
    // Opens the source and starts reading; throws std::runtime_error when
    // the file, the table or a column cannot be read. progress(read, total)
    // is called from read(), on the thread that sends.
    SqliteRowsStream(const QString& file, const QString& table, const QList<SourceColumn>& columns,
                     const QList<dataset::FieldDef>& fields, qint64 totalRows,
                     std::function<void(qint64, qint64)> progress);
    ~SqliteRowsStream() override;

    bool isSequential() const override { return true; }
    // Waits for the reading thread; then the counts and error() are final.
    void finish();
    QString error() const;
    int rowsWritten() const;
    int blankRowsSkipped() const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void run();
    void push(QByteArray chunk);

    std::unique_ptr<SqliteRowsReader> reader_;
    std::function<void(qint64, qint64)> progress_;
    qint64 total_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QByteArray> chunks_;
    qsizetype queued_ = 0;
    qsizetype offset_ = 0;   // into chunks_.front()
    bool done_ = false;
    bool stop_ = false;
    QString error_;
    std::atomic<qint64> rowsRead_{0};
    qint64 reported_ = 0;
    std::thread thread_;
};

} // namespace prismara
