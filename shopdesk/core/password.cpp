#include "password.h"

#include <sodium.h>
#include <stdexcept>

namespace sd::password {

namespace {
void ensureSodium()
{
    static const int ok = sodium_init();
    if (ok < 0) throw std::runtime_error("libsodium could not be initialised");
}
}  // namespace

QString hash(const QString& plain)
{
    ensureSodium();
    const QByteArray p = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, p.constData(), quint64(p.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2id$")); }

bool verify(const QString& typed, const QString& stored)
{
    if (!isHash(stored)) return typed == stored;
    ensureSodium();
    const QByteArray p = typed.toUtf8();
    const QByteArray h = stored.toLatin1();
    return crypto_pwhash_str_verify(h.constData(), p.constData(), quint64(p.size())) == 0;
}

}  // namespace sd::password
