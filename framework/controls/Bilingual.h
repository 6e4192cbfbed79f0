#pragma once
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace prismara {

// The Arabic/English pair that every framework control carries: caption, font
// and (for buttons) hint. One instance is attached to the control; it watches
// the control for QEvent::LayoutDirectionChange (which Qt sends whenever the
// control's own direction changes or it follows its parent's), and shows the
// member of the new direction. A blank caption version leaves caption and font
// as they were; hints always swap.
//
// A control supplies how its caption is written (setText, setTitle, a tab
// text...) and may add its own extras that run after each swap.
class Tx11Bilingual : public QObject {
    Q_OBJECT
public:
    struct Access {
        std::function<void(const QString&)> setCaption; // empty: control has no caption
        std::function<void(const QFont&)> setFont;      // empty: QWidget::setFont
        std::function<void(const QString&)> setHint;    // empty: QWidget::setToolTip
        std::function<void(bool rightToLeft)> afterSwap; // class extras after each swap
    };

    // Font_a and Font_e start as copies of the control's font at this point,
    // so construct the helper after the control's default font is set.
    Tx11Bilingual(QWidget* control, Access access, bool hasHints = false);

    QWidget* control() const { return m_control; }
    bool rightToLeft() const;

    QString Caption_a() const { return m_captionA; }
    QString Caption_e() const { return m_captionE; }
    void setCaption_a(const QString& value);
    void setCaption_e(const QString& value);

    QFont Font_a() const { return m_fontA; }
    QFont Font_e() const { return m_fontE; }
    void setFont_a(const QFont& value);
    void setFont_e(const QFont& value);

    QString Hint_a() const { return m_hintA; }
    QString Hint_e() const { return m_hintE; }
    void setHint_a(const QString& value);
    void setHint_e(const QString& value);

    // The caption/font/hint of the current direction, as a swap would show.
    QString currentCaption() const { return rightToLeft() ? m_captionA : m_captionE; }
    QFont currentFont() const { return rightToLeft() ? m_fontA : m_fontE; }

    // Shows the versions of the control's current direction (run on every
    // direction change; callable when a control needs it at other times).
    void applyDirection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCaption(const QString& text);
    void showFont(const QFont& font);
    void showHint(const QString& text);

    QPointer<QWidget> m_control;
    Access m_access;
    bool m_hasHints;
    QString m_captionA, m_captionE, m_hintA, m_hintE;
    QFont m_fontA, m_fontE;
};

// True when the control lays out right to left (the Arabic interface).
inline bool IsRightToLeft(const QWidget* w) { return w && w->layoutDirection() == Qt::RightToLeft; }


} // namespace prismara

// Forwarding members for a control that holds a Tx11Bilingual named `helper`:
// gives the control the pair's accessors under the framework's names.
#define PRISMARA_BILINGUAL_MEMBERS(helper)                                        \
    QString Caption_a() const { return (helper).Caption_a(); }                    \
    QString Caption_e() const { return (helper).Caption_e(); }                    \
    void setCaption_a(const QString& v) { (helper).setCaption_a(v); }             \
    void setCaption_e(const QString& v) { (helper).setCaption_e(v); }             \
    QFont Font_a() const { return (helper).Font_a(); }                            \
    QFont Font_e() const { return (helper).Font_e(); }                            \
    void setFont_a(const QFont& v) { (helper).setFont_a(v); }                     \
    void setFont_e(const QFont& v) { (helper).setFont_e(v); }                     \
    void setCaptions(const QString& arabic, const QString& english)               \
    {                                                                             \
        (helper).setCaption_a(arabic);                                            \
        (helper).setCaption_e(english);                                           \
    }                                                                             \
    ::prismara::Tx11Bilingual& bilingual() { return (helper); }

#define PRISMARA_BILINGUAL_HINTS(helper)                                          \
    QString Hint_a() const { return (helper).Hint_a(); }                          \
    QString Hint_e() const { return (helper).Hint_e(); }                          \
    void setHint_a(const QString& v) { (helper).setHint_a(v); }                   \
    void setHint_e(const QString& v) { (helper).setHint_e(v); }                   \
    void setHints(const QString& arabic, const QString& english)                  \
    {                                                                             \
        (helper).setHint_a(arabic);                                               \
        (helper).setHint_e(english);                                              \
    }
