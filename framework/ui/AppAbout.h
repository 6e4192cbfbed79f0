#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace prismara {

// The about box of both programs: the product title (the same text in both
// languages), "Ver: <version>" (Arabic "الإصدار: <version>") and the
// product's short name in the interface language; Ok or Escape closes it.
class TAppAbout : public QDialog {
    Q_OBJECT
public:
    explicit TAppAbout(const QString& version, QWidget* owner = nullptr);

    QLabel* ProgramName() const { return programName_; }
    QLabel* Version() const { return version_; }
    QLabel* Info1() const { return info1_; }
    QPushButton* BtnOk() const { return btnOk_; }

private:
    QLabel* programName_;
    QLabel* version_;
    QLabel* info1_;
    QPushButton* btnOk_;
};

} // namespace prismara
