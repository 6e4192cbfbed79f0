/*
 * Makes, fills and counts the text files that hold transaction lines. A new name is claimed by
 * creating the empty file, and lines are appended later by name, so no descriptor is held in
 * between. A single line is only flushed to the system, while a batch is synced to the disk and
 * cut back when a write fails. The append functions report failure as false; running out of names
 * and unreadable files raise TerminalError.
 */
#include "platform/terminals/TransFiles.h"

#include "platform/terminals/TerminalError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace prismara::terminals {

namespace {

QDateTime Now(const Clock& now)
{
    return now ? now() : QDateTime::currentDateTime();
}

QString Join(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

enum class Create { Made, Exists, Failed };

Create CreateNew(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    // O_EXCL makes the test and the creation one step in the system, so of two processes asking
    // for the same name just one gets Made.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return Create::Made;
    }
    return errno == EEXIST ? Create::Exists : Create::Failed;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write() may take fewer bytes than asked, so the rest is offered again; a call broken off
        // by a signal is repeated.
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

QString TransFileStem(const QString& folder, const QDateTime& when)
{
    // 09:05 gives 9 * 100 + 5 = 905 and midnight gives 0, hence no leading zeros.
    const int hhmm = when.time().hour() * 100 + when.time().minute();
    return Join(folder, when.date().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_') + QString::number(hhmm));
}

QString NewTransFileNameIn(const QString& folder, const QString& base, const Clock& now)
{
    if (!base.isEmpty()) {
        const Create made = CreateNew(base);
        if (made == Create::Made)
            return base;
        // A base that exists already falls through to the generated names.
        if (made == Create::Failed && !QFile::exists(base))
            return base; // let the write report the folder
    }
    const QString first = TransFileStem(folder, Now(now)) + QStringLiteral(".Tmp");
    switch (CreateNew(first)) {
    case Create::Made:
    // Another name in the same folder would most likely fail too, so Failed ends the search with
    // this one.
    case Create::Failed:
        return first;
    case Create::Exists:
        break;
    }
    // Bounded: a folder full of a minute's names is a fault, not a loop.
    for (int n = 0; n < 100000; ++n) {
        const QString name = TransFileStem(folder, Now(now)) + QLatin1Char('_') + QString::number(n) + QStringLiteral(".Tmp");
        switch (CreateNew(name)) {
        case Create::Made:
        case Create::Failed:
            return name;
        case Create::Exists:
            break;
        }
    }
    throw TerminalError(QStringLiteral("No free transaction file name in %1").arg(folder));
}

bool WriteTransLine(const QString& fileName, const TEmp_Trans_Rec& rec)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray line = TransLine(rec);
    const bool ok = file.write(line) == line.size() && file.flush();
    file.close();
    return ok;
}

bool AppendTransLines(const QString& fileName, const QVector<TEmp_Trans_Rec>& recs, QString* error)
{
    const auto fail = [&](const QString& what, int fd, off_t keep) {
        // Saved first, because the ftruncate, fsync and close below can overwrite errno.
        const int code = errno;
        if (fd >= 0) {
            if (keep >= 0 && ::ftruncate(fd, keep) == 0)
                ::fsync(fd);
            ::close(fd);
        }
        if (error)
            *error = QStringLiteral("%1 %2: %3").arg(what, fileName, QString::fromLocal8Bit(std::strerror(code)));
        return false;
    };
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(QStringLiteral("Cannot open"), -1, -1);
    // Length to return to if a write fails midway. lseek gives -1 on failure, and fail then leaves
    // the file's length alone.
    const off_t before = ::lseek(fd, 0, SEEK_END);
    QByteArray block;
    for (const TEmp_Trans_Rec& rec : recs) {
        block += TransLine(rec);
        if (block.size() >= 64 * 1024) {
            if (!WriteAll(fd, block))
                return fail(QStringLiteral("Cannot write"), fd, before);
            block.clear();
        }
    }
    if (!WriteAll(fd, block))
        return fail(QStringLiteral("Cannot write"), fd, before);
    if (::fsync(fd) != 0)
        return fail(QStringLiteral("Cannot flush"), fd, before);
    // After close() the descriptor must not be used again, even on an error, so fail gets -1 for
    // it.
    if (::close(fd) != 0)
        return fail(QStringLiteral("Cannot close"), -1, -1);
    return true;
}

int CountFileLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TerminalError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    int lines = 0;
    // Starting with a line end makes an empty file count 0. For "a\nb" one line end is counted,
    // last is b, and the test after the loop makes it 2.
    char last = '\n';
    char buffer[16 * 1024];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0)
            throw TerminalError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
        if (n == 0)
            break;
        for (qint64 i = 0; i < n; ++i)
            if (buffer[i] == '\n')
                ++lines;
        last = buffer[n - 1];
    }
    if (last != '\n')
        ++lines;
    return lines;
}

} // namespace prismara::terminals
