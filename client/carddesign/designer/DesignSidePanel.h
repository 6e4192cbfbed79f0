#pragma once
// One side of the card in the designer: a white surface with a millimetre
// ruler above and one to its left that follow the surface's place and size.
#include <QWidget>

namespace prismara {

class TScreenRulerMainForm;

class TDesignSidePanel : public QWidget {
    Q_OBJECT
public:
    explicit TDesignSidePanel(const QString& surfaceName, QWidget* parent = nullptr);

    QWidget* surface() const { return surface_; }
    QWidget* topRulerPanel() const { return top_; }
    QWidget* leftRulerPanel() const { return left_; }
    // Fixes the surface to a size (0 or less: the default 326 x 207).
    void fixSurfaceSize(int width, int height);
    void setSurfaceColor(const QColor& color);
    void setRulersVisible(bool visible);

    static constexpr int kDefaultWidth = 326;
    static constexpr int kDefaultHeight = 207;
    static constexpr int kRulerThickness = 34;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeRulers();

    QWidget* surface_ = nullptr;
    QWidget* top_ = nullptr;
    QWidget* left_ = nullptr;
};

} // namespace prismara
