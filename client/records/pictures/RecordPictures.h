#pragma once
// The pictures of a card-holder record without a window: shown from a blob
// column or from the stored file a text column names (fetched once per form
// through the cache), and stored from a file the operator picked, took or
// edited, resized and converted as the picture settings say. Every decode
// goes through the imaging layer, so the pixel limit applies.
#include "client/records/pictures/PictureCache.h"

#include <QImage>
#include <QString>
#include <functional>

namespace prismara {

class RecordStore;

// GenSetting: ResizeImageBeforeSave, ImageType, ImageWidth, ImageHeight.
struct PictureSettings {
    bool ResizeBeforeSave = false;
    int FormatCode = 0;  // 0 GIF, 1 PNG, 2 JPG, 3 BMP
    int Width = 800;
    int Height = 600;
    // Reads the INI; an ImageType other than the four names keeps previous.
    static PictureSettings FromIni(const PictureSettings& previous);
};

// Where a picture came from: the outside camera program and the editor give
// pictures at their own size; anything else is stretched when resizing is on.
enum class PictureSource { Other, Camera };

class RecordPictures {
public:
    RecordPictures(RecordStore& store, PictureCache& cache);
    void setSettings(const PictureSettings& settings) { settings_ = settings; }
    const PictureSettings& settings() const { return settings_; }

    // True when the field's column holds the bytes (else a stored name).
    bool IsBlobField(const QString& field) const;
    // The current record's picture in the field; null when it has none or
    // it cannot be shown (logged "LoadImages:").
    QImage Picture(const QString& field);
    // A local file of that picture (for the editor and copying); empty when none.
    QString PictureFile(const QString& field);
    // Stores the picture file into the field of the current record and
    // saves it. A new record is saved first when the field names a stored
    // file. Throws RecordError with a readable text (a file that is not a
    // picture, a refused save); the record keeps its previous value then.
    void Upload(const QString& field, const QString& file, PictureSource source,
                const std::function<void(int, int)>& progress = {});
    // Empties the field of the current record and saves it.
    void Clear(const QString& field);

private:
    // Asks the server to remove a file uploaded for a save that failed;
    // a refusal or a lost connection is only logged.
    static void DiscardUpload(const QString& storedName);
    QString fetchStored(const QString& field, int autoNo, const QString& storedName);

    RecordStore& store_;
    PictureCache& cache_;
    PictureSettings settings_;
};

} // namespace prismara
