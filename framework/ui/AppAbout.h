#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace prismara {

// The about box: the program's name and "Ver: <version>" (Arabic
// "الإصدار: <version>"); Ok or Escape closes it.
class TAppAbout : public QDialog {
    Q_OBJECT
public:
    explicit TAppAbout(const QString& version, QWidget* owner = nullptr);

    QLabel* ProgramName() const { return programName_; }
    QLabel* Version() const { return version_; }
    QPushButton* BtnOk() const { return btnOk_; }

private:
    QLabel* programName_;
    QLabel* version_;
    QPushButton* btnOk_;
};

} // namespace prismara
