#pragma once

// The editor's geometry dialogs: rotation and flips, perspective skew,
// numeric selection and resize.

#include "client/imagectrl/editor/dialogs/DialogMath.h"
#include "client/imagectrl/editor/dialogs/DialogParts.h"

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace prismara::editor {

class TRotateCTRLForm : public QDialog {
    Q_OBJECT
public:
    explicit TRotateCTRLForm(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Result() const { return preview_; }
    QSpinBox* Angle() const { return angle_; }
    // Fixed values: 0, 90, 180 or 270.
    void SetFixedAngle(int degrees);
    void FlipPreview(bool horizontally);

private:
    void Recompute();
    QImage handed_, preview_;
    QSpinBox* angle_;
    QCheckBox* antialiasing_;
    PicturePreview* view_;
};

// The view of the skew dialog: the source over a checkerboard, four corner
// handles; pressing away from the corners drags all four.
class SkewView : public QWidget {
    Q_OBJECT
public:
    explicit SkewView(QWidget* parent = nullptr);
    void SetSource(const QImage& source);
    const std::array<QPointF, 4>& Corners() const { return corners_; }
    // Press, move and release in view pixels (the mouse handlers use them).
    void Press(QPointF at);
    void Move(QPointF at);
    void Release() { picked_ = -2; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override { Release(); }

private:
    QImage source_;
    std::array<QPointF, 4> corners_{}; // source pixels
    double scale_ = 1.0;                // view pixels per source pixel
    int picked_ = -2;                   // -2 nothing, -1 all four
    QPointF last_;
    double dashOffset_ = 0;             // moves, so the outline's dashes march
};

class TSkewCTRLForm : public QDialog {
    Q_OBJECT
public:
    explicit TSkewCTRLForm(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    SkewView* View() const { return view_; }
    // The source through the current corners on a transparent canvas.
    QImage Result() const;

private:
    QImage source_;
    SkewView* view_;
};

class TSelectionForm : public QDialog {
    Q_OBJECT
public:
    using SelectFn = std::function<void(const QRectF&)>;
    explicit TSelectionForm(QWidget* parent = nullptr);
    // Fills the boxes for a picture of this size and applies the selection.
    void Prepare(QSize picture, SelectFn select);
    QSpinBox* Box(int index) const { return boxes_[std::size_t(index)]; }
    void Apply();

private:
    std::array<QSpinBox*, 4> boxes_{};
    QLabel* width_;
    QLabel* height_;
    SelectFn select_;
};

class TResizeCtrlForm : public QDialog {
    Q_OBJECT
public:
    explicit TResizeCtrlForm(QWidget* parent = nullptr);
    // False when the source has no pixels.
    bool SetPicture(const QImage& picture);
    const QImage& Result() const { return result_; }
    QLineEdit* WidthBox() const { return edits_[0]; }
    QLineEdit* HeightBox() const { return edits_[1]; }
    QLineEdit* WidthPercentBox() const { return edits_[2]; }
    QLineEdit* HeightPercentBox() const { return edits_[3]; }
    QLineEdit* RatioBox() const { return edits_[4]; }
    const ResizeValues& Values() const { return values_; }
    void accept() override;

private:
    void KeyIn(int box);
    void ShowValues();
    QImage source_, result_;
    ResizeValues values_;
    std::array<QLineEdit*, 5> edits_{};
    QCheckBox* aspect_;
    QCheckBox* synchron_;
    QComboBox* filter_;
};

} // namespace prismara::editor
