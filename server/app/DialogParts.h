#pragma once
// Small builders the server's dialogs share.
#include <QString>

class QBoxLayout;
class QDialog;
class QLabel;
class QWidget;

namespace prismara {

class Tx60SpeedButton;

// A label with the text of the interface language.
QLabel* BiLabel(const QString& arabic, const QString& english, QWidget* parent);
// A heading label: larger and bold.
QLabel* BiHeading(const QString& arabic, const QString& english, QWidget* parent);
// A dialog button with both captions and an optional hot key ("Return", "Esc", "Ctrl+Z").
Tx60SpeedButton* BiButton(const QString& arabic, const QString& english, const QString& hotKey, QWidget* parent);

// The "Ok" (Return) and "Cancel" (Esc) buttons of a dialog, in a row at the
// end of the layout; Cancel rejects the dialog, Ok is the caller's to connect.
struct OkCancelButtons {
    Tx60SpeedButton* ok;
    Tx60SpeedButton* cancel;
};
OkCancelButtons AddOkCancelRow(QBoxLayout* layout, QDialog* dialog);

} // namespace prismara
