#pragma once
// Passwords of secUsers are kept as salted Argon2id hashes (libsodium's
// crypto_pwhash_str form, "$argon2id$..."), made and checked on the server
// only. Databases from before kept the letter-pair encoding of the password;
// such a value is still accepted, and the caller replaces it with a hash on
// the first successful check.
#include <QString>

namespace prismara {

// The work of one hash, in one place: about 0.1 s and 32 MiB on a desktop
// machine, so a login stays well under a second.
struct PasswordHashLimits {
    static constexpr unsigned long long opsLimit = 2;
    static constexpr size_t memLimit = size_t(32) * 1024 * 1024;
};

// A new salted hash of the password (UTF-8). Throws std::runtime_error only
// when the system cannot give the memory, and PasswordWorkBusy when no turn
// to hash comes in time (PasswordWork.h).
QString HashPassword(const QString& password);

// True when the stored value is one of our hashes (not a letter-pair value).
bool IsPasswordHash(const QString& stored);

enum class PasswordCheck { Wrong, Right, RightButLegacy };

// Compares a typed password with a stored value: an empty stored value (or
// one that decodes to nothing) never matches; a hash through libsodium,
// an older letter-pair value by decoding it and comparing exactly (letter
// case counts). RightButLegacy tells the caller to store HashPassword(password).
PasswordCheck VerifyPassword(const QString& password, const QString& stored);

// The value to store for a password that a client sends letter-pair encoded
// (the way rows of secUsers carry it): its hash.
QString HashLetterPairPassword(const QString& letterPairs);

} // namespace prismara
