#pragma once
#include <QObject>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <functional>

class QKeyEvent;

namespace prismara {

class Tx11HotKey;

// The form-wide hot-key chain of one window. It sees every key press meant
// for a widget of its window before that widget does (the form's key preview)
// and offers it to the hot keys hooked into it, the last hooked first. A hot
// key whose control is enabled and whose shortcut matches acts and consumes
// the key; otherwise the key goes on down the chain and then to the widget.
class Tx11KeyRouter : public QObject {
    Q_OBJECT
public:
    // The router of a window, created on first use and owned by the window.
    static Tx11KeyRouter* forWindow(QWidget* window);

    QWidget* window() const { return m_window; }
    void hook(Tx11HotKey* hotKey);   // goes to the front of the chain
    void unhook(Tx11HotKey* hotKey);
    int chainLength() const { return int(m_chain.size()); }

    // Offers one key press to the chain; true when a hot key took it.
    bool dispatch(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Tx11KeyRouter(QWidget* window);
    QWidget* m_window;
    QVector<QPointer<Tx11HotKey>> m_chain; // front of the chain at the back
};

// The `_HotKey` of one control: a shortcut number (ShortCuts.h) and what the
// control does when it is pressed. It hooks itself into the router of the
// control's window once the control is polished (the Qt moment that matches
// a form finishing loading), follows the control to another window, and
// unhooks when the control is destroyed.
class Tx11HotKey : public QObject {
    Q_OBJECT
public:
    Tx11HotKey(QWidget* control, std::function<void()> act);
    ~Tx11HotKey() override;

    int shortCut() const { return m_shortCut; }
    void setShortCut(int shortCut);
    QWidget* control() const { return m_control; }

    // Acts when enabled and matching; true when the key is consumed.
    bool tryKey(int pressed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rehook();
    QWidget* m_control;
    std::function<void()> m_act;
    int m_shortCut = 0;
    bool m_polished = false;
    QPointer<Tx11KeyRouter> m_router;
};

} // namespace prismara
