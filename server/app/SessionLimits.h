#pragma once
// How many sessions the server takes, from the INI file and from the file
// handles the process may really open: every session holds a socket, every
// worker thread its database files, and what is left is shared out so that
// neither the anonymous peers nor one user can take all of it.
namespace prismara {

struct SessionLimits {
    int maxAnonymous = 2000;            // [Limits] MaxAnonymousSessions
    int maxAnonymousPerAddress = 200;   // [Limits] MaxAnonymousSessionsPerAddress
    int maxPerUser = 64;                // [Limits] MaxSessionsPerUser (0: the handles alone bound it)
    int fileHandles = 0;                // the soft limit in force
    // Threads: the work threads of signed-in sessions, how many of them one
    // user's sessions may hold, and the gate threads of calls before login.
    int workerThreads = 64;             // [Limits] WorkerThreads
    int workerThreadsPerUser = 32;      // [Limits] WorkerThreadsPerUser (0: half of WorkerThreads)
    int loginWorkerThreads = 0;         // [Limits] LoginWorkerThreads (0: two per core, at least 16)
};

// Raises the process's soft limit of open files to its hard limit, then
// bounds the settings by it: the anonymous sessions to half of the handles
// left after the worker threads' share, one user's to a quarter.
SessionLimits ReadSessionLimits();

// The bounds alone, for a given number of handles (tests).
SessionLimits BoundByFileHandles(SessionLimits wanted, int fileHandles, int maxWorkerThreads);

} // namespace prismara
