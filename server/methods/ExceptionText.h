#pragma once
#include <QString>
#include <exception>

namespace prismara {

// The message of a caught exception as the client should read it: the
// database's text for SQL failures, the method's own text for RPC errors.
QString ExceptionText(const std::exception& e);

} // namespace prismara
