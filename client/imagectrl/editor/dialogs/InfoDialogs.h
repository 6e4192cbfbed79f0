#pragma once

// The editor's information windows: picture properties, the arithmetic
// dialog and the histogram.

#include "client/imagectrl/editor/dialogs/DialogParts.h"
#include "client/imagectrl/editor/histogram/Histogram.h"

class QCheckBox;
class QComboBox;

namespace prismara::editor {

class TPropertiesCTRLForm : public QDialog {
    Q_OBJECT
public:
    explicit TPropertiesCTRLForm(QWidget* parent = nullptr);
    void Prepare(const QImage& picture, const QString& fileName);
    QLabel* FileNameLabel() const { return labels_[0]; }
    QLabel* SizeLabel() const { return labels_[1]; }
    QLabel* ColorsLabel() const { return labels_[2]; }
    QLabel* MemoryLabel() const { return labels_[3]; }

private:
    PicturePreview* view_;
    std::array<QLabel*, 4> labels_{};
};

// Lists the arithmetic modes; nothing is computed from its choices.
class TBlendCtrlForm : public QDialog {
    Q_OBJECT
public:
    explicit TBlendCtrlForm(QWidget* parent = nullptr);
};

class THistogramCTRLForm : public QDialog {
    Q_OBJECT
public:
    explicit THistogramCTRLForm(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    // Redraws the blue histogram; with the stretch on, stretches the
    // picture first.
    void UpdateDisplay();
    const QImage& Picture() const { return picture_; }
    QCheckBox* Stretch() const { return stretch_; }
    const LevelsStretch& Levels() const { return levels_; }

private:
    QImage picture_;
    LevelsStretch levels_;
    QLabel* surface_;
    QCheckBox* stretch_;
};

} // namespace prismara::editor
