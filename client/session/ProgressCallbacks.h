#pragma once
// The progress callbacks passed to long server calls.
#include "client/session/ProxiesStandIn.h"
