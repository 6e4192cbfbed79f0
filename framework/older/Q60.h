#pragma once
// The older component set's utility unit: everything in one include.
#include "framework/older/Q60Base64.h"
#include "framework/older/Q60Boxes.h"
#include "framework/older/Q60Log.h"
#include "framework/older/Q60SendKeys.h"
#include "framework/older/Q60Speech.h"
#include "framework/older/Q60Text.h"

namespace prismara {

// Start-up of the older set: the same process settings as the framework's own.
void InitQ60();

// Version text shared by the older components' About property.
inline constexpr char kQ60About[] = "v7.XE.2013-10-21";

} // namespace prismara
