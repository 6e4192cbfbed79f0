#pragma once

// Shows one picture scaled to fit, proportions kept, centred.

#include <QImage>
#include <QWidget>

namespace prismara {

class PicturePreview : public QWidget {
    Q_OBJECT
public:
    explicit PicturePreview(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace prismara
