/*
 * Turns passwords into their stored form and checks typed ones against it. passwordMatches picks
 * the comparison from the stored text alone: the Argon2id prefix leads to libsodium's verifier,
 * anything else to the old transform. Code that uses libsodium calls ensureSodium first.
 */
#include "app/Password.h"

#include <sodium.h>

#include <cstdint>
#include <stdexcept>

#include "platform/Error.h"
#include "text/Gbk.h"

namespace tarvonel {

namespace {

constexpr int shownCharacters = 24;

// sodium_init gives 1 when already started, so only a negative result is a failure; the static
// keeps the outcome for later calls.
void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Error("the password library cannot start");
}

// The old transform yields only hex digits, so its results can never begin with this prefix's "$".
bool isStrongForm(const QString& stored) { return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX)); }

} // namespace

// For "12" the count is 2: 0x31 << 2 gives 00C4 and (0x32 << 2) * 2 * 2 gives 0320, so the result
// is "00C40320".
QString ChangPass(const QString& text) {
    const QByteArray bytes = text::toGbk(text);
    const auto count = static_cast<std::uint32_t>(bytes.size());
    QString joined;
    for (std::uint32_t position = 1; position <= count; ++position) {
        const std::uint32_t byte = static_cast<unsigned char>(bytes[position - 1]);
        // Every step keeps the low 32 bits, as the stored values were made.
        std::uint32_t value = byte << (count % 32);
        value *= position;
        value *= position;
        // Four digits is a minimum; a large value takes up to eight, so the last piece can overrun
        // and is cut at the end.
        joined += QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
        if (joined.size() >= shownCharacters)
            break;
    }
    return joined.left(shownCharacters);
}

// The salt is random, so the same password gives a new string each time; compare with
// passwordMatches, not with ==.
QString storedFormOf(const QString& password) {
    ensureSodium();
    const QByteArray secret = password.toUtf8();
    char stored[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(stored, secret.constData(), static_cast<unsigned long long>(secret.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Error("not enough memory to protect the password");
    return QString::fromLatin1(stored);
}

bool passwordMatches(const QString& typed, const QString& stored) {
    ensureSodium();
    if (isStrongForm(stored)) {
        const QByteArray secret = typed.toUtf8();
        const QByteArray hash = stored.toLatin1();
        return crypto_pwhash_str_verify(hash.constData(), secret.constData(),
                                        static_cast<unsigned long long>(secret.size())) == 0;
    }
    const QByteArray mine = ChangPass(typed).toLatin1();
    const QByteArray theirs = stored.toLatin1();
    // Same length first (the length of a transform says little); then no early exit.
    if (mine.size() != theirs.size())
        return false;
    return mine.isEmpty() || sodium_memcmp(mine.constData(), theirs.constData(), static_cast<size_t>(mine.size())) == 0;
}

} // namespace tarvonel
