#pragma once
// A session is anonymous until Login_User succeeds; until then only the calls
// a client needs to find and log in to the server answer.
#include <QString>

namespace prismara::rpc {
class Session;
}

namespace prismara {

// The call guard of the server's registry: an empty text allows the call,
// otherwise the text is the error the client gets. `method` is the
// "Class.Method" name.
QString LoginGuard(rpc::Session& session, const QString& method);

} // namespace prismara
