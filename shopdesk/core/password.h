#pragma once
// Operator passwords: stored as Argon2id hashes (libsodium's crypto_pwhash_str,
// recognisable by their "$argon2id$" prefix). A stored value without that
// prefix is a password from before hashing and is compared as plain text,
// exactly and case-sensitively.
#include <QString>

namespace sd::password {

QString hash(const QString& plain);
bool isHash(const QString& stored);
bool verify(const QString& typed, const QString& stored);

}  // namespace sd::password
