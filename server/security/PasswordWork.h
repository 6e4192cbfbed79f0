#pragma once
// Each Argon2id hash holds its memory (PasswordHashLimits) for its whole
// run, so the number running at once is bounded: a flood of logins queues
// here for a short while and is then refused, and the server's memory stays
// within slots x memLimit above its usual size.
#include <stdexcept>

namespace prismara {

struct PasswordWorkLimits {
    int atOnce = 0;       // hashes at once; 0: half the processor cores, at least 1
    int waitMs = 3000;    // the longest wait for a turn before the refusal
};

// The limits from the server INI file: section "Security", keys
// "PasswordChecksAtOnce" and "PasswordCheckWaitMs" (defaults above).
PasswordWorkLimits ReadPasswordWorkLimits();
void SetPasswordWorkLimits(const PasswordWorkLimits& limits);
int PasswordChecksAtOnce();  // the bound in force

// No turn came within waitMs; the text is for the client.
class PasswordWorkBusy : public std::runtime_error {
public:
    PasswordWorkBusy();
};

// A turn to run one hash, held for the slot's life. Throws PasswordWorkBusy.
class PasswordWorkSlot {
public:
    PasswordWorkSlot();
    ~PasswordWorkSlot();
    PasswordWorkSlot(const PasswordWorkSlot&) = delete;
    PasswordWorkSlot& operator=(const PasswordWorkSlot&) = delete;
};

// Hands memory of finished hashes back to the system instead of keeping
// it in the allocator's per-thread pools. Called once at start.
void ReturnLargeBlocksToTheSystem();

} // namespace prismara
