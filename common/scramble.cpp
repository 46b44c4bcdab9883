#include "scramble.h"

namespace sd {

QByteArray ScramblePassword(const QByteArray& plain)
{
    const QByteArray in = plain.left(ScrambleMaxInput);
    QByteArray out;
    out.reserve((in.size() * 4 + 2) / 3);
    const auto put = [&out](unsigned v) { out.append(char(ScrambleOffset + (v & 0x3F))); };
    qsizetype i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        const unsigned g = (uchar(in[i]) << 16) | (uchar(in[i + 1]) << 8) | uchar(in[i + 2]);
        put(g >> 18);
        put(g >> 12);
        put(g >> 6);
        put(g);
    }
    const qsizetype rest = in.size() - i;
    if (rest == 1) {
        const unsigned g = uchar(in[i]) << 16;
        put(g >> 18);
        put(g >> 12);
    } else if (rest == 2) {
        const unsigned g = (uchar(in[i]) << 16) | (uchar(in[i + 1]) << 8);
        put(g >> 18);
        put(g >> 12);
        put(g >> 6);
    }
    return out;
}

QByteArray UnscramblePassword(const QByteArray& scrambled)
{
    QByteArray out;
    out.reserve(scrambled.size());
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : scrambled) {
        const uchar code = uchar(c);
        if (code < uchar(ScrambleOffset)) {
            out.append(c);
            buffer = 0;
            bits = 0;
            continue;
        }
        buffer = (buffer << 6) | ((code - uchar(ScrambleOffset)) & 0x3F);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xFF));
            buffer &= (1u << bits) - 1;
        }
    }
    return out;
}

}  // namespace sd
