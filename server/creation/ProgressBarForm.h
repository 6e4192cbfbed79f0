#pragma once
// The "Please wait" window of the long database operations: a bar and the
// operation's text in the interface language followed by "[<percent>%]".
#include <QDialog>

class QLabel;
class QProgressBar;

namespace prismara {

class TProgressBarForm : public QDialog {
    Q_OBJECT
public:
    // Shows itself at once (not modal) unless the program is headless.
    TProgressBarForm(int minimum, const QString& englishText, const QString& arabicText, int steps,
                     QWidget* parent = nullptr);

    void Step(int delta = 1);

    QString CaptionE() const { return captionE_; }
    QString CaptionA() const { return captionA_; }
    QString Caption() const;  // of the interface language
    int Percent() const { return percent_; }
    QProgressBar* ProgressBar1() const { return bar_; }

private:
    void UpdateCaptions();

    QString englishText_, arabicText_;
    QString captionE_, captionA_;
    int percent_ = 0;
    QProgressBar* bar_;
    QLabel* text_;
};

// position × 100 / maximum, rounded half to even (0 for an empty range).
int ProgressPercent(int position, int minimum, int maximum);

} // namespace prismara
