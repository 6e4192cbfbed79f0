#pragma once
#include <Qt>

namespace prismara {

// The hand that buttons on many forms show (cursor number 1 of old designs).
inline constexpr Qt::CursorShape TxHandCursor = Qt::PointingHandCursor;

} // namespace prismara
