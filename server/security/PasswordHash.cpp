#include "server/security/PasswordHash.h"
#include "server/security/PasswordWork.h"

#include "framework/core/LetterPairs.h"

#include <sodium.h>

#include <QByteArray>
#include <stdexcept>

namespace prismara {

namespace {

void EnsureSodium()
{
    // sodium_init is idempotent and thread-safe; a negative answer means the
    // library cannot work at all.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("The password library could not start.");
}

const char kHashPrefix[] = "$argon2id$";

} // namespace

QString HashPassword(const QString& password)
{
    EnsureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const PasswordWorkSlot turn;
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                              PasswordHashLimits::opsLimit, PasswordHashLimits::memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("Out of memory while hashing a password.");
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(kHashPrefix));
}

PasswordCheck VerifyPassword(const QString& password, const QString& stored)
{
    // An empty or NULL stored value is no password at all: it never matches.
    if (stored.trimmed().isEmpty())
        return PasswordCheck::Wrong;
    if (IsPasswordHash(stored)) {
        EnsureSodium();
        const QByteArray hash = stored.toLatin1();
        const QByteArray utf8 = password.toUtf8();
        const PasswordWorkSlot turn;
        const bool ok = crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                                 static_cast<unsigned long long>(utf8.size())) == 0;
        return ok ? PasswordCheck::Right : PasswordCheck::Wrong;
    }
    // An older value: the letter pairs of the password as typed.
    const QString decoded = DecodeLetterPairs(stored);
    if (decoded.isEmpty())
        return PasswordCheck::Wrong;
    return decoded == password ? PasswordCheck::RightButLegacy : PasswordCheck::Wrong;
}

QString HashLetterPairPassword(const QString& letterPairs)
{
    return HashPassword(DecodeLetterPairs(letterPairs));
}

} // namespace prismara
