#pragma once
// The kf.ini password scrambling shared by shopdesk and linkconf.
//
// The password's bytes are regrouped into 6-bit values (the bit grouping of
// Base64 without its alphabet and without padding) and each value is written
// as the character ScrambleOffset + value. With the offset '?' the 64
// characters run from '?' to '~': all printable, none of them ';' or '='.
//
// This is no encryption. Anyone who can read kf.ini can reverse it with the
// function below; it only keeps the password from being read at a glance.
// The protection is the file's permission: kf.ini is readable by its owner
// only (see kfini.h).
#include <QByteArray>

namespace sd {

inline constexpr char ScrambleOffset = '?';
inline constexpr int ScrambleMaxInput = 7500;

QByteArray ScramblePassword(const QByteArray& plain);
QByteArray UnscramblePassword(const QByteArray& scrambled);

}  // namespace sd
