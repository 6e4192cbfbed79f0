#pragma once
// Text values that client forms put into the SQL texts they send: the one
// place that quotes them. The server still runs such texts read-only and
// as one statement; this only keeps a quote in a value from ending it.
#include <QString>

namespace prismara {

// 'text' with every quote doubled: O'Brien -> 'O''Brien'.
QString SqlTextLiteral(const QString& text);

} // namespace prismara
