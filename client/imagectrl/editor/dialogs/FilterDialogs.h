#pragma once

// The kernel editor and the filter gallery. Both preview on the full-size
// region they are handed; OK leaves the preview in Result().

#include "client/imagectrl/editor/dialogs/DialogParts.h"
#include "client/imagectrl/editor/effects/EffectCatalogue.h"
#include "client/imagectrl/editor/filters/Convolution.h"

#include <QRandomGenerator>

#include <array>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QTimer;
class QTreeWidget;

namespace prismara::editor {

class Tconvctrlform : public QDialog {
    Q_OBJECT
public:
    explicit Tconvctrlform(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Result() const { return preview_; }
    QListWidget* Kernels() const { return list_; }
    QTableWidget* Grid() const { return grid_; }
    QLineEdit* Divisor() const { return divisor_; }
    void ChooseKernel(int index);
    // Rebuilds the kernel from the grid and applies it to the kept copy;
    // false (with a message) for a cell or divisor that is not a whole
    // number or a divisor of 0; the preview then shows the kept copy.
    bool Preview();
    void Rotate();

private:
    KernelMatrix GridMatrix(bool* ok) const;
    void ShowMatrix(const KernelMatrix& m);
    QImage kept_, preview_;
    QListWidget* list_;
    QTableWidget* grid_;
    QLineEdit* divisor_;
    QCheckBox* autoPreview_;
    PicturePreview* view_;
};

class TEffectsCTRLForm : public QDialog {
    Q_OBJECT
public:
    explicit TEffectsCTRLForm(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Result() const { return preview_; }
    QTreeWidget* Tree() const { return tree_; }
    BarWithBox* Bar(int i) const { return bars_[std::size_t(i)]; }
    // 0 for none, else the effect number 1..26.
    void ChooseEffect(int number);
    int Chosen() const { return chosen_; }
    // Computes a pending preview now.
    void Flush();
    // The last preview as shown in the gallery's view (screenshots).
    PicturePreview* View() const { return view_; }

protected:
    void done(int result) override;

private:
    void Schedule();
    QImage start_, preview_;
    std::vector<EffectInfo> effects_;
    int chosen_ = 0;
    QTreeWidget* tree_;
    std::array<BarWithBox*, 3> bars_{};
    PicturePreview* view_;
    QTimer* timer_;
    QRandomGenerator random_;
};

} // namespace prismara::editor
