#pragma once
#include "framework/controls/InputErrors.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <memory>

namespace prismara::testing {

// A top-level form for widget tests, shown and active so focus moves work.
inline std::unique_ptr<QWidget> MakeForm(Qt::LayoutDirection dir = Qt::LeftToRight)
{
    auto form = std::make_unique<QWidget>();
    form->setLayoutDirection(dir);
    form->resize(700, 400);
    return form;
}

inline bool ShowActive(QWidget* form)
{
    form->show();
    QApplication::setActiveWindow(form);
    form->activateWindow();
    return QTest::qWaitForWindowActive(form);
}

// Types `text` into `w` key by key; characters beyond ASCII (Arabic-Indic
// digits) go as key presses carrying just their text, as an Arabic keyboard
// layout sends them.
inline void TypeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Records the error boxes the controls would show.
class ErrorRecorder {
public:
    ErrorRecorder()
    {
        SetControlErrorSinkForTesting([this](const QString& text, QWidget*) { texts << text; });
    }
    ~ErrorRecorder() { SetControlErrorSinkForTesting({}); }
    QStringList texts;
};

// The application's direction for one test (the messages follow it).
class AppDirection {
public:
    explicit AppDirection(Qt::LayoutDirection dir) : m_old(QApplication::layoutDirection())
    {
        QApplication::setLayoutDirection(dir);
    }
    ~AppDirection() { QApplication::setLayoutDirection(m_old); }

private:
    Qt::LayoutDirection m_old;
};

} // namespace prismara::testing
