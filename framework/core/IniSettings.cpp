/*
 * Reads and writes INI settings by loading the whole file anew for each call. A read parses the
 * file into an IniDocument, asks it one question and drops it, taking no lock. String writes, key
 * deletions and section removals go through modify(), which locks, loads, applies a change and
 * replaces the file. The integer and Boolean writers only build text for writeString, and the free
 * functions at the end work the same way on the file named by IniFileName().
 */
#include "framework/core/IniSettings.h"

#include "framework/core/AppPaths.h"
#include "framework/core/IniDocument.h"
#include "framework/core/TextHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace prismara {
namespace {

// One mutex serves every path, so writes to different INI files also wait for each other.
QMutex& writeMutex()
{
    static QMutex mutex;
    return mutex;
}

// Exclusive advisory lock on the sidecar "<file>.lock". The INI file itself
// cannot carry the lock: the atomic rewrite replaces it with a new file.
class SidecarLock {
public:
    // Returns only with the lock held; every failure throws. The destructor does not run after a
    // throw from here, so a failed flock has to close the descriptor itself.
    explicit SidecarLock(const QString& iniPath)
    {
        const QByteArray lockPath = QFile::encodeName(iniPath + QStringLiteral(".lock"));
        m_fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // flock needs no write access, so a lock file that this user may only read still serves.
        if (m_fd < 0)
            m_fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            throw IniError(QStringLiteral("Cannot write %1: %2").arg(iniPath, QString::fromLocal8Bit(std::strerror(errno))));
        while (::flock(m_fd, LOCK_EX) != 0) {
            // A signal can interrupt the wait; that is no failure, and the loop asks again.
            if (errno != EINTR) {
                // Saved first because close() may overwrite errno.
                const int err = errno;
                ::close(m_fd);
                throw IniError(QStringLiteral("Cannot lock %1: %2").arg(iniPath, QString::fromLocal8Bit(std::strerror(err))));
            }
        }
    }
    ~SidecarLock()
    {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    SidecarLock(const SidecarLock&) = delete;
    SidecarLock& operator=(const SidecarLock&) = delete;

private:
    int m_fd = -1;
};

// A missing or unreadable file reads as an empty one.
IniDocument load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return IniDocument::parse(file.readAll());
}

// Runs change on a freshly loaded document and rewrites the file only when it returns true.
// Loading has to happen under both locks: a document read earlier could miss keys another writer
// has just committed, and the rewrite would drop them.
template <typename Change>
void modify(const QString& path, const std::optional<QFileDevice::Permissions>& createMode, Change change)
{
    QMutexLocker guard(&writeMutex());
    SidecarLock lock(path);
    IniDocument doc = load(path);
    if (!change(doc))
        return;
    const QFileInfo existing(path);
    const bool existed = existing.exists();
    // The atomic rename would replace a read-only file; refuse as the system would.
    if (existed && !existing.isWritable())
        throw IniError(QStringLiteral("Cannot write %1: %2").arg(path, QStringLiteral("Permission denied")));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw IniError(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
    // Set before any data is written, so the contents of a new file are never on disk under wider
    // permissions. An existing file is not given this mode.
    if (!existed && createMode)
        out.setPermissions(*createMode);
    const QByteArray data = doc.serialize();
    // Until commit() succeeds the old file stays in place; leaving by the exception discards the
    // temporary one.
    if (out.write(data) != data.size() || !out.commit())
        throw IniError(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
}

} // namespace

IniError::IniError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    return load(m_path).value(section, key).value_or(def);
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const auto v = load(m_path).value(section, key);
    if (!v)
        return def;
    bool ok = false;
    // The whole trimmed text must be a number that fits an int: " 42 " gives 42, while "42px"
    // gives def.
    const int n = v->trimmed().toInt(&ok);
    return ok ? n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    const auto v = load(m_path).value(section, key);
    if (!v)
        return def;
    const QString t = v->trimmed();
    if (IsTrueText(t))
        return true;
    if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Reached only by text that is neither word: "2" is true, "0" is false, and text that is no
    // integer gives def.
    const int n = t.toInt(&ok);
    return ok ? n != 0 : def;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return load(m_path).value(section, key).has_value();
}

bool IniFile::sectionExists(const QString& section) const
{
    return load(m_path).hasSection(section);
}

QStringList IniFile::sectionNames() const
{
    return load(m_path).sectionNames();
}

QStringList IniFile::keyNames(const QString& section) const
{
    return load(m_path).keyNames(section);
}

QList<QPair<QString, QString>> IniFile::sectionValues(const QString& section) const
{
    return load(m_path).sectionValues(section);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    modify(m_path, m_createMode, [&](IniDocument& doc) {
        // A missing key yields an empty optional, which differs even from an empty string, so
        // writing "" still creates the key. An equal value leaves the file untouched.
        if (doc.value(section, key) == value)
            return false;
        doc.setValue(section, key, value);
        return true;
    });
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    modify(m_path, m_createMode, [&](IniDocument& doc) { return doc.removeKey(section, key); });
}

void IniFile::eraseSection(const QString& section)
{
    modify(m_path, m_createMode, [&](IniDocument& doc) { return doc.removeSection(section); });
}

QString VariantToIniText(const QVariant& value)
{
    return VariantToPlainText(value);
}

QVariant ReadIniSetting(const QString& section, const QString& key, const QVariant& def)
{
    return QVariant(IniFile(IniFileName()).readString(section, key, VariantToIniText(def)));
}

void WriteIniSetting(const QString& section, const QString& key, const QVariant& value)
{
    IniFile(IniFileName()).writeString(section, key, VariantToIniText(value));
}

// On success the mutex stays locked, and nothing here releases it: a later write in this process,
// even from the same thread, would wait forever. False means that the time ran out and writes are
// not held.
bool HoldIniWritesForExit(int timeoutMs)
{
    return writeMutex().tryLock(timeoutMs);
}

} // namespace prismara
