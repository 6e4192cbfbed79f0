#pragma once
// The typed proxies of the two server classes and the progress callbacks.
#include "client/session/proxies/MethodAdminClient.h"
#include "client/session/proxies/ProgressCallbacks.h"
#include "client/session/proxies/UserSecurityClient.h"
