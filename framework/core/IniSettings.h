#pragma once
#include <QFileDevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace prismara {

// Raised when the system refuses to write an INI file (read-only file or
// folder, disk full); the message is the system's.
class IniError : public std::runtime_error {
public:
    explicit IniError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Our own reader and writer for one INI file. Every call reads (and a write
// rewrites) the whole file, nothing is cached, so a value written is seen by
// the next read in this or any other process. Writers are serialised within
// the process and, through an advisory lock on "<file>.lock", between
// processes, and the file is replaced atomically: no writer loses another's
// keys and no reader sees half a file.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& fileName() const { return m_path; }
    // Permissions of a file this object creates (e.g. 0600 for secrets).
    void setCreateMode(QFileDevice::Permissions mode) { m_createMode = mode; }

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    // "True"/"False" in any case, or an integer (non-zero is true).
    bool readBool(const QString& section, const QString& key, bool def) const;
    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;
    QStringList sectionNames() const;
    QStringList keyNames(const QString& section) const;
    QList<QPair<QString, QString>> sectionValues(const QString& section) const;

    // The writes throw IniError when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value); // "True"/"False"
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

private:
    QString m_path;
    std::optional<QFileDevice::Permissions> m_createMode;
};

// Text form of a value in INI files: null and empty give "", Booleans "True"
// or "False", numbers their decimal text with '.', texts themselves.
QString VariantToIniText(const QVariant& value);

// The program's own INI file (IniFileName()). Reading returns the stored text
// (or the text form of Default when file, section or key is missing) as a
// text variant; writing creates file, section and key as needed and throws
// IniError when refused.
QVariant ReadIniSetting(const QString& section, const QString& key, const QVariant& def);
void WriteIniSetting(const QString& section, const QString& key, const QVariant& value);

// Waits for an INI write in progress and keeps new ones from starting; only
// for the exit path that ends the process right after.
bool HoldIniWritesForExit(int timeoutMs);

} // namespace prismara
