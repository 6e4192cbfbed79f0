#pragma once

// The tool dialogs that preview live in the editor's picture: contrast,
// brightness and gamma; threshold; colour shifts. Each starts from the
// picture it is handed, recomputes on every change (coalesced, so a fast
// drag computes once per pass of the event loop) and sends the result to
// its preview sink; OK leaves the last result in Result().

#include "client/imagectrl/editor/dialogs/DialogParts.h"

#include <array>

class QTabWidget;
class QTimer;

namespace prismara::editor {

class LivePreviewDialog : public QDialog {
    Q_OBJECT
public:
    void SetPicture(const QImage& picture);
    void SetPreviewSink(PreviewSink sink) { sink_ = std::move(sink); }
    const QImage& Result() const { return result_; }
    // Computes a pending change now (tests, and OK).
    void Flush();

protected:
    explicit LivePreviewDialog(QWidget* parent);
    void ScheduleUpdate();
    virtual QImage Compute(const QImage& start) = 0;
    virtual void ResetControls() = 0;
    void done(int result) override;

    QImage start_;

private:
    QImage result_;
    PreviewSink sink_;
    QTimer* timer_;
};

class TContrastCTRLForm : public LivePreviewDialog {
    Q_OBJECT
public:
    explicit TContrastCTRLForm(QWidget* parent = nullptr);
    BarWithBox* Contrast() const { return bars_[0]; }
    BarWithBox* Brightness() const { return bars_[1]; }
    BarWithBox* Gamma() const { return bars_[2]; }

protected:
    QImage Compute(const QImage& start) override;
    void ResetControls() override;

private:
    std::array<BarWithBox*, 3> bars_{};
};

class TBinaryCTRLForm : public LivePreviewDialog {
    Q_OBJECT
public:
    explicit TBinaryCTRLForm(QWidget* parent = nullptr);
    BarWithBox* Level() const { return bar_; }

protected:
    QImage Compute(const QImage& start) override;
    void ResetControls() override;

private:
    BarWithBox* bar_;
};

class TcoloradjCTRLForm : public LivePreviewDialog {
    Q_OBJECT
public:
    explicit TcoloradjCTRLForm(QWidget* parent = nullptr);
    // 0..2: red, green, blue; 3..5: lightness, saturation, hue; 6..9: cyan,
    // magenta, yellow, black (the numbering of the boxes).
    BarWithBox* BarAt(int index) const { return bars_[std::size_t(index)]; }
    QTabWidget* Pages() const { return pages_; }
    void Reset();

protected:
    QImage Compute(const QImage& start) override;
    void ResetControls() override;

private:
    std::array<BarWithBox*, 10> bars_{};
    QTabWidget* pages_;
    int changedPage_ = 0;
};

} // namespace prismara::editor
