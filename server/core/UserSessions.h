#pragma once
// How many sessions each user has open: one user's clients (or one stolen
// password) may hold only so many connections, so the others keep theirs.
namespace prismara::rpc {
class Session;
}

namespace prismara {

void SetMaxSessionsPerUser(int max);  // 0: no bound
int MaxSessionsPerUser();

// Counts the session as the user's from now until it ends (a session that
// logs in again as someone else moves over). False, and nothing counted,
// when the user holds the most sessions already.
bool CountUserSession(rpc::Session& session, int userId);

// The sessions the user holds now.
int UserSessionCount(int userId);

} // namespace prismara
