#pragma once
// The older set's label: the framework label with the older defaults
// (top-left text on the window colour, no auto size, 65 x 15).
#include "framework/controls/Tx11Label.h"

namespace prismara {

class Tx60CustomLabel : public Tx11CustomLabel {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE setAbout STORED false)
public:
    explicit Tx60CustomLabel(QWidget* parent = nullptr);
    QString About() const;
    void setAbout(const QString&) {}
};

class Tx60Label : public Tx60CustomLabel {
    Q_OBJECT
public:
    using Tx60CustomLabel::Tx60CustomLabel;
};

} // namespace prismara
