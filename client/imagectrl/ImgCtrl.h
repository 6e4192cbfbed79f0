#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;

namespace prismara {

// The small "Please wait" window of picture resizing. Callers create it
// hidden and use it only for ResizeImageFile.
class TImgCtrl : public QDialog {
    Q_OBJECT
public:
    static std::unique_ptr<TImgCtrl> CreateWait(bool Visible);

    // Stretches FileName over Width x Height pixels (Height comes first, as
    // callers pass it) into a new BMP in the Temp folder: 1-bit when OneBit,
    // else 32-bit; PixelsPerInch > 0 is stored as the BMP's resolution.
    // Each call writes a new file, so results of earlier calls stay valid.
    // Throws imaging::ImagingError when the source is not a picture.
    void ResizeImageFile(const QString& FileName, int Height, int Width, int PixelsPerInch, bool OneBit,
                         QString& ResultFile);

    QLabel* captionPanel() const { return m_caption; }
    QProgressBar* Prog() const { return m_progress; }

private:
    TImgCtrl();

    QLabel* m_caption;
    QProgressBar* m_progress;
};

} // namespace prismara
