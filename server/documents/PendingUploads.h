#pragma once
// Files a session uploaded that no record names yet. They count against
// their user's quota of such bytes (across his sessions), and when the
// session ends, those no record took are removed: an upload either belongs
// to a record or does not stay.
#include <QSet>
#include <QString>

namespace prismara {

class Tx11AdoConnection;

// INI section "Security", key "MaxPendingUploadMB": the bytes one user may
// hold in uploads no record names (256 MB by default; 0 for no limit).
qint64 ReadPendingUploadQuotaBytes();
void SetPendingUploadQuotaBytes(qint64 bytes);  // below 1: no limit
// The bytes the user holds in pending uploads now.
qint64 PendingUploadBytes(int userId);

class PendingUploads {
public:
    PendingUploads() = default;
    ~PendingUploads();  // gives the bytes still counted back to their users
    PendingUploads(const PendingUploads&) = delete;
    PendingUploads& operator=(const PendingUploads&) = delete;

    bool contains(const QString& name) const { return files_.contains(name); }
    // Counts an upload of the user; false, and nothing counted, when it would
    // take the user past the quota.
    bool add(int userId, const QString& name, qint64 bytes);
    // No longer pending (discarded, or a record holds it).
    void forget(const QString& name);
    // Forgets the user's uploads (of any session) some record names by now.
    // Throws sql::SqlError.
    void forgetTaken(Tx11AdoConnection& conn, int userId);
    // The session ends: removes the files in folder that no record names.
    void removeUntaken(Tx11AdoConnection& conn, const QString& folder);

private:
    QSet<QString> files_;  // this session's
};

} // namespace prismara
