#pragma once
// One employee as the employee window edits it: opened by id (0: a new
// employee numbered on its first save), saved field by field through its own
// provider, and the two photos kept as picture file bytes.
#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>
#include <QVariant>

namespace prismara {

namespace dataset { class ClientDataSet; }

// The photo columns, first and second.
inline constexpr const char* kEmployeePhotoColumns[] = {"EMp_Image1", "EMp_Image2"};

class EmployeeRecord {
public:
    // provider: a name of this window's own, so several windows stay apart.
    EmployeeRecord(dataset::ClientDataSet& data, QString provider);

    // Reads the employee; id 0 prepares a new one whose shown id is the next
    // free number. Throws with the reason when the server refuses or the
    // employee does not exist.
    void Open(qlonglong id);
    bool IsNew() const { return isNew_; }
    // The employee's number (for a new one, the number it will likely get).
    qlonglong Id() const { return id_; }
    // A column's stored value (null for a new employee).
    QVariant Value(const QString& column) const;

    // Writes the columns and applies them on the server at once; a new
    // employee is inserted with the next free number (asked again when
    // another client took it). Throws with the server's text; nothing stays
    // pending then.
    void Save(const QMap<QString, QVariant>& columns);

    // The photo as a picture; null without one. error receives why a stored
    // photo could not be shown (not a picture, too many pixels).
    QImage Photo(int index, QString* error = nullptr) const;

private:
    dataset::ClientDataSet& data_;
    QString provider_;
    qlonglong id_ = 0;
    bool isNew_ = true;
};

// A picture file's bytes for a photo column, checked to be a picture within
// the pixel limit. Throws std::runtime_error naming the file otherwise.
QByteArray EmployeePhotoBytes(const QString& pictureFile);

// True when the user may change an employee: a new one always (the server
// checks the add right), a stored one with the edit right.
bool MayChangeEmployee(bool isNew);

} // namespace prismara
