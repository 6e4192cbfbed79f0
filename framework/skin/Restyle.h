#pragma once
#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace prismara {

struct TSetupDataRec;
struct TbuttonImagesRec;

// What a restyling row is given besides the component.
struct RestyleContext {
    const TSetupDataRec& theme;
    const QList<TbuttonImagesRec>& glyphs;
};

// One row of the restyling table: the class a component must be (or derive
// from), a class that excludes it, and what the row does to it.
struct RestyleRow {
    const char* className;
    const char* excludedClass = nullptr;
    std::function<void(QObject&, const RestyleContext&)> treat;
};
using RestyleTable = QList<RestyleRow>;

// The framework's table, in its order: the first row a component matches
// decides, later rows are not tried. Rows name classes by their Qt class
// name, so a row of a class that a program does not link never matches.
const RestyleTable& FormStyleTable();

// The index of the first row a component matches, -1 for none.
int FormStyleRowOf(const QObject& component, const RestyleTable& table);

// Runs the table over the components of a form (its descendants, in their
// order, as many as there are when the pass starts). A component whose row
// fails is written to the log and the pass goes on with the next.
void RestyleComponents(QWidget& form, const RestyleTable& table, const RestyleContext& context);

// Makes a form follow the theme just before it opens: reads the theme,
// gives the form the menu background and the application's direction,
// restyles its components and, when asked, puts skinned buttons in place
// of the framework's buttons. Never throws; a failure is logged.
void ApplyFormStyle(QWidget* form, bool replaceButtons);

// Sets a colour the way the component publishes it: its "Color" property
// when it has one, else the background of its palette.
void SetComponentColor(QObject& component, const QColor& color);

} // namespace prismara
