#pragma once
// The typed proxies of the two server classes.
#include "client/session/ProxiesStandIn.h"
