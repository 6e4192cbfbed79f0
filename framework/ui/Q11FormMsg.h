#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace prismara {

// The one message box of both programs: an information, error or question
// box that follows the interface language (Arabic titles and buttons, a
// mirrored layout and a bold message when the interface is right-to-left).
class TQ11FormMsg : public QDialog {
    Q_OBJECT
public:
    enum Kind { Question = 0, Error = 1, Information = 2 };
    enum Buttons { OkOnly, YesNo, YesNoCancel };
    // Modal results: Ok and Yes give 1, No, Cancel and any other way of
    // closing give 2.
    static constexpr int kResultOk = 1;
    static constexpr int kResultCancel = 2;
    // No in a YesNoCancel box.
    static constexpr int kResultNo = 3;

    TQ11FormMsg(QWidget* owner, Kind kind, const QString& text);

    // Shows only the buttons of the routine; with YesNo the default button
    // (the one Enter presses) is Yes when defaultYes, else No.
    void UseButtons(Buttons buttons, bool defaultYes);

    Kind kind() const { return kind_; }
    QString text() const;
    QPushButton* BtnOk() const { return btnOk_; }
    QPushButton* BtnCancel() const { return btnCancel_; }
    QPushButton* BtnYes() const { return btnYes_; }
    QPushButton* BtnNo() const { return btnNo_; }
    QLabel* Info() const { return info_; }

    // Designed client size and the height of the pictures.
    static constexpr int kDesignedWidth = 348;
    static constexpr int kDesignedHeight = 106;
    static constexpr int kPictureSize = 64;

public slots:
    void reject() override;

private:
    void buildParts();
    void fitToText(const QString& text);

    Kind kind_;
    Buttons buttons_ = OkOnly;
    QWidget* toolbar_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnYes_ = nullptr;
    QPushButton* btnNo_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* info_ = nullptr;
};

} // namespace prismara
