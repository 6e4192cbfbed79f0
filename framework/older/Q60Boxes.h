#pragma once
// Message boxes of the older component set. Only the Tx60 classes use them;
// all other code uses the framework's ShowError/Sure boxes.
#include <QString>
#include <Qt>
#include <functional>

namespace prismara {

enum class Q60BoxKind { Error, Confirm, ConfirmPlain, Notice };

// One box as it is about to be shown.
struct Q60Box {
    Q60BoxKind kind = Q60BoxKind::Error;
    QString caption;   // " Error " / " خطأ " / " Alert " / " تنبيه "
    QString text;      // with the appended question for Confirm
    bool arabic = false;      // right-aligned, right-to-left, Arabic buttons
    bool defaultYes = false;  // questions only
};

// Shows a box and answers true for Yes (an error box answers true). Where no
// box may open (another thread, no display) errors go to the log and
// questions take their default answer.
using Q60BoxPresenter = std::function<bool(const Q60Box&)>;
// Replaces the presenter (tests; a host that shows boxes its own way);
// returns the previous one. An empty function restores the standard one.
Q60BoxPresenter SetQ60BoxPresenter(Q60BoxPresenter presenter);

void ShowErrorMsg(const QString& text);
[[noreturn]] void ShowErrorMsgAbort(const QString& text);
void ShowErrorMsgPick(const QString& arabic, const QString& english, Qt::LayoutDirection mode);
[[noreturn]] void ShowErrorMsgPickAbort(const QString& arabic, const QString& english,
                                        Qt::LayoutDirection mode);
// A plain notice with its own caption (OK only), e.g. SendKeys' complaints.
void ShowQ60Notice(const QString& caption, const QString& text);
bool ConfirmMsg(const QString& text, bool defaultYes);
bool ConfirmMsgPlain(const QString& text, bool defaultYes);

} // namespace prismara
