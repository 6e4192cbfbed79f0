#pragma once
// The flat bilingual button of the server's own dialogs (OK, Cancel, Next,
// Previous): an Arabic/English caption and font pair that follows the
// button's layout direction, a hot key that clicks it from anywhere in its
// window before the focused control sees the key, and a control that takes
// the focus after a click.
#include <QFont>
#include <QKeySequence>
#include <QPointer>
#include <QToolButton>

namespace prismara {

class Tx60SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit Tx60SpeedButton(QWidget* parent = nullptr);
    ~Tx60SpeedButton() override;

    static QString About() { return QStringLiteral("v7.XE.2013-10-21"); }

    QString Caption_a() const { return captionA_; }
    QString Caption_e() const { return captionE_; }
    void SetCaption_a(const QString& caption);
    void SetCaption_e(const QString& caption);
    QFont Font_a() const { return fontA_; }
    QFont Font_e() const { return fontE_; }
    void SetFont_a(const QFont& font);
    void SetFont_e(const QFont& font);

    // Clicks the button when it is enabled and visible and the key is
    // pressed anywhere in its window; the key then goes no further. A blank
    // tool tip becomes the key's text.
    QKeySequence HotKey() const { return hotKey_; }
    void SetHotKey(const QKeySequence& key);

    QWidget* FocusControl() const { return focusControl_; }
    void SetFocusControl(QWidget* control) { focusControl_ = control; }

    // Qt layouts mirror themselves with the direction; the flag is kept for
    // forms that place the button by hand.
    bool ChangeAnchors() const { return changeAnchors_; }
    void SetChangeAnchors(bool on) { changeAnchors_ = on; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyLanguage();
    void AfterClick();

    QString captionA_, captionE_;
    QFont fontA_, fontE_;
    QKeySequence hotKey_;
    QPointer<QWidget> focusControl_;
    bool changeAnchors_ = true;
    bool hooked_ = false;
};

} // namespace prismara
