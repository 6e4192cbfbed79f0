#pragma once
// The server's data module: the one connection component every session
// shares (each session thread gets its own Qt SQL connection through it),
// and the settings the sessions read once and share read-only.
#include "framework/data/Tx11AdoConnection.h"

#include <QString>

namespace prismara {

struct ServerSettings {
    // Key the client sends with program-picture uploads; a setting (INI
    // section "Security", key "UploadKey") rather than a built-in constant.
    QString uploadKey;
};

class TDM {
public:
    Tx11AdoConnection Conn;
    ServerSettings Settings;
};

// The program's data module. Created on first use; tests may use it the same way.
TDM& DM();

} // namespace prismara
