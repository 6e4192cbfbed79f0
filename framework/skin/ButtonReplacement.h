#pragma once

class QWidget;

namespace prismara {

struct RestyleContext;

// Dynamic property set on a replaced button and on its replacement, so that
// a second pass over the same form replaces nothing again.
inline constexpr const char* kReplacedProperty = "skinReplaced";

// Puts a skinned button in the place of every framework button of a form:
// the replacement takes the old button's name, place (in its layout too),
// texts, fonts, hot key, tag, data action and click handlers; the old one is
// renamed "<name>_1", hidden, and answers no hot key any more. A button that
// fails is logged and the pass goes on.
void ReplaceFrameworkButtons(QWidget& form, const RestyleContext& context);

} // namespace prismara
