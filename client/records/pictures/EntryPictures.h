#pragma once
// The picture fields of the data-entry form: one box per field with its
// picture and the Camera, Browse, Scanner and Clear buttons, a double-click
// to edit, and Copy / Paste on the right button. The pictures themselves
// are read and stored by RecordPictures; this only gathers the operator's
// choice.
#include "client/records/pictures/PictureCache.h"
#include "client/records/pictures/RecordPictures.h"

#include <QHash>
#include <QObject>
#include <QRect>

class QLabel;
class QMenu;
class QWidget;

namespace prismara {

class RecordStore;

class EntryPictures : public QObject {
    Q_OBJECT
public:
    EntryPictures(QWidget* form, RecordStore& store);

    // A picture box for the field inside parent at geometry.
    QWidget* AddPictureBox(QWidget* parent, const QString& field, QRect geometry);
    // Forgets the boxes (the form rebuilds its controls) and the cache.
    void Reset();
    // Shows the current record's pictures.
    void LoadImages();
    // Empties every box (a new record).
    void ClearRecordPictures();
    QLabel* PictureOf(const QString& field) const { return pictures_.value(field.toLower()); }
    PictureCache& Cache() { return cache_; }
    RecordPictures& Pictures() { return pictures__; }

    // The buttons' commands; a failure is shown and the record keeps its value.
    void UploadFile(const QString& field, const QString& file, PictureSource source);
    void BrowsePicture(const QString& field);
    void CameraPicture(const QString& field);
    void ScanPicture(const QString& field);
    void ClearPicture(const QString& field);
    void EditPicture(const QString& field);
    void CopyPicture(const QString& field);
    void PastePicture(const QString& field);
    bool HasCopy() const { return !copiedFile_.isEmpty(); }

signals:
    // A picture was stored or cleared: the card preview shows it.
    void picturesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMenu(const QString& field, const QPoint& at);

    QWidget* form_;
    RecordStore& store_;
    PictureCache cache_;
    RecordPictures pictures__;
    QHash<QString, QLabel*> pictures_;
    QString copiedFile_;
};

} // namespace prismara
