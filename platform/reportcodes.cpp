#include "reportcodes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <zint.h>

namespace sd::report::codes {

// ---- Code 128 --------------------------------------------------------------

namespace {

constexpr std::array<const char*, 107> Code128Patterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int StartB = 104, StartC = 105, Stop = 106, SwitchToB = 100;

}  // namespace

QVector<int> code128(const QString& text)
{
    if (text.isEmpty()) return {};
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126) return {};
    const bool digits = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    QVector<int> values;
    if (digits && text.size() >= 2) {
        values << StartC;
        int i = 0;
        for (; i + 1 < text.size(); i += 2) values << text.mid(i, 2).toInt();
        if (i < text.size()) values << SwitchToB << (text[i].unicode() - 32);
    } else {
        values << StartB;
        for (QChar c : text) values << (c.unicode() - 32);
    }
    int check = values[0];
    for (int i = 1; i < values.size(); ++i) check += i * values[i];
    values << check % 103 << Stop;
    QVector<int> widths;
    for (int v : values)
        for (const char* p = Code128Patterns[size_t(v)]; *p; ++p) widths << (*p - '0');
    return widths;
}

// ---- QR code ---------------------------------------------------------------

namespace {

struct QrVersion {
    int blocks;       // all blocks have the same size up to version 6 at level M
    int dataPerBlock;
    int eccPerBlock;
    int align;        // position of the second alignment pattern, 0 = none
};
// Level M, versions 1..6.
constexpr std::array<QrVersion, 6> Versions = {{
    {1, 16, 10, 0}, {1, 28, 16, 18}, {1, 44, 26, 22}, {2, 32, 18, 26}, {2, 43, 24, 30}, {4, 27, 16, 34}}};

uint8_t gfMul(uint8_t x, uint8_t y)
{
    int z = 0;
    for (int i = 7; i >= 0; --i) {
        z = (z << 1) ^ ((z >> 7) * 0x11D);
        z ^= ((y >> i) & 1) * x;
    }
    return uint8_t(z);
}

std::vector<uint8_t> rsDivisor(int degree)
{
    std::vector<uint8_t> result(size_t(degree), 0);
    result.back() = 1;
    uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        for (size_t j = 0; j < result.size(); ++j) {
            result[j] = gfMul(result[j], root);
            if (j + 1 < result.size()) result[j] ^= result[j + 1];
        }
        root = gfMul(root, 0x02);
    }
    return result;
}

std::vector<uint8_t> rsRemainder(const std::vector<uint8_t>& data, const std::vector<uint8_t>& divisor)
{
    std::vector<uint8_t> result(divisor.size(), 0);
    for (uint8_t b : data) {
        const uint8_t factor = b ^ result[0];
        result.erase(result.begin());
        result.push_back(0);
        for (size_t i = 0; i < result.size(); ++i) result[i] ^= gfMul(divisor[i], factor);
    }
    return result;
}

class QrMatrix {
public:
    explicit QrMatrix(int version) : size(17 + 4 * version), dark(size, std::vector<bool>(size_t(size))),
                                     function(size, std::vector<bool>(size_t(size)))
    {
        for (int i = 0; i < size; ++i) {
            set(6, i, i % 2 == 0);
            set(i, 6, i % 2 == 0);
        }
        finder(3, 3);
        finder(size - 4, 3);
        finder(3, size - 4);
        const int a = Versions[size_t(version - 1)].align;
        if (a) alignment(a, a);
        formatBits(0);  // reserves the format areas
    }

    void finder(int cx, int cy)
    {
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int d = std::max(std::abs(dx), std::abs(dy));
                const int x = cx + dx, y = cy + dy;
                if (x >= 0 && x < size && y >= 0 && y < size) set(x, y, d != 2 && d != 4);
            }
    }
    void alignment(int cx, int cy)
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) set(cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
    }
    void formatBits(int mask)
    {
        const int data = (0 << 3) | mask;  // level M is 00
        int rem = data;
        for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
        const int bits = ((data << 10) | rem) ^ 0x5412;
        auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
        for (int i = 0; i <= 5; ++i) set(8, i, bit(i));
        set(8, 7, bit(6));
        set(8, 8, bit(7));
        set(7, 8, bit(8));
        for (int i = 9; i < 15; ++i) set(14 - i, 8, bit(i));
        for (int i = 0; i < 8; ++i) set(size - 1 - i, 8, bit(i));
        for (int i = 8; i < 15; ++i) set(8, size - 15 + i, bit(i));
        set(8, size - 8, true);
    }
    void place(const std::vector<uint8_t>& codewords)
    {
        size_t i = 0;
        for (int right = size - 1; right >= 1; right -= 2) {
            if (right == 6) right = 5;
            for (int vert = 0; vert < size; ++vert)
                for (int j = 0; j < 2; ++j) {
                    const int x = right - j;
                    const bool upward = ((right + 1) & 2) == 0;
                    const int y = upward ? size - 1 - vert : vert;
                    if (!function[size_t(y)][size_t(x)] && i < codewords.size() * 8) {
                        dark[size_t(y)][size_t(x)] = ((codewords[i >> 3] >> (7 - (i & 7))) & 1) != 0;
                        ++i;
                    }
                }
        }
    }
    void applyMask(int mask)
    {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                bool invert = false;
                switch (mask) {
                case 0: invert = (x + y) % 2 == 0; break;
                case 1: invert = y % 2 == 0; break;
                case 2: invert = x % 3 == 0; break;
                case 3: invert = (x + y) % 3 == 0; break;
                case 4: invert = (x / 3 + y / 2) % 2 == 0; break;
                case 5: invert = x * y % 2 + x * y % 3 == 0; break;
                case 6: invert = (x * y % 2 + x * y % 3) % 2 == 0; break;
                default: invert = ((x + y) % 2 + x * y % 3) % 2 == 0; break;
                }
                if (!function[size_t(y)][size_t(x)] && invert) dark[size_t(y)][size_t(x)] = !dark[size_t(y)][size_t(x)];
            }
    }
    // The usual penalty of a masked symbol: runs, blocks, finder-like
    // patterns and the balance of dark and light.
    long penalty() const
    {
        long score = 0;
        auto at = [this](int x, int y, bool rows) { return rows ? dark[size_t(y)][size_t(x)] : dark[size_t(x)][size_t(y)]; };
        for (bool rows : {true, false})
            for (int y = 0; y < size; ++y) {
                int run = 1;
                for (int x = 1; x <= size; ++x) {
                    if (x < size && at(x, y, rows) == at(x - 1, y, rows)) {
                        ++run;
                        continue;
                    }
                    if (run >= 5) score += 3 + (run - 5);
                    run = 1;
                }
                for (int x = 0; x + 7 <= size; ++x) {
                    static constexpr bool Pattern[7] = {true, false, true, true, true, false, true};
                    bool match = true;
                    for (int k = 0; k < 7 && match; ++k) match = at(x + k, y, rows) == Pattern[k];
                    if (!match) continue;
                    auto light = [&](int from, int to) {
                        for (int k = from; k < to; ++k)
                            if (k >= 0 && k < size && at(k, y, rows)) return false;
                        return true;
                    };
                    if (light(x - 4, x) || light(x + 7, x + 11)) score += 40;
                }
            }
        int darkCount = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                darkCount += dark[size_t(y)][size_t(x)];
                if (x + 1 < size && y + 1 < size) {
                    const bool c = dark[size_t(y)][size_t(x)];
                    if (c == dark[size_t(y)][size_t(x + 1)] && c == dark[size_t(y + 1)][size_t(x)] &&
                        c == dark[size_t(y + 1)][size_t(x + 1)])
                        score += 3;
                }
            }
        const int total = size * size;
        score += long(std::abs(darkCount * 20 - total * 10) / total) * 10;
        return score;
    }

    int size;
    std::vector<std::vector<bool>> dark, function;

private:
    void set(int x, int y, bool isDark)
    {
        dark[size_t(y)][size_t(x)] = isDark;
        function[size_t(y)][size_t(x)] = true;
    }
};

}  // namespace

QVector<QVector<bool>> qrCode(const QByteArray& data)
{
    if (data.isEmpty()) return {};
    int version = 0;
    for (int v = 1; v <= int(Versions.size()) && !version; ++v) {
        const auto& info = Versions[size_t(v - 1)];
        if (4 + 8 + 8 * data.size() <= 8 * info.blocks * info.dataPerBlock) version = v;
    }
    if (!version) return {};
    const auto& info = Versions[size_t(version - 1)];
    const size_t capacity = size_t(info.blocks * info.dataPerBlock);

    // Mode "byte", 8-bit count, the bytes, terminator, padding.
    std::vector<bool> bits;
    auto append = [&bits](unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i) bits.push_back(((value >> i) & 1) != 0);
    };
    append(0x4, 4);
    append(unsigned(data.size()), 8);
    for (char c : data) append(uint8_t(c), 8);
    append(0, int(std::min<size_t>(4, capacity * 8 - bits.size())));
    while (bits.size() % 8) bits.push_back(false);
    std::vector<uint8_t> codewords;
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t b = 0;
        for (size_t k = 0; k < 8; ++k) b = uint8_t((b << 1) | bits[i + k]);
        codewords.push_back(b);
    }
    for (uint8_t pad = 0xEC; codewords.size() < capacity; pad ^= 0xEC ^ 0x11) codewords.push_back(pad);

    // Error correction per block, then the blocks interleaved.
    const auto divisor = rsDivisor(info.eccPerBlock);
    std::vector<std::vector<uint8_t>> blocks, eccs;
    for (int b = 0; b < info.blocks; ++b) {
        blocks.emplace_back(codewords.begin() + b * info.dataPerBlock, codewords.begin() + (b + 1) * info.dataPerBlock);
        eccs.push_back(rsRemainder(blocks.back(), divisor));
    }
    std::vector<uint8_t> stream;
    for (int i = 0; i < info.dataPerBlock; ++i)
        for (const auto& block : blocks) stream.push_back(block[size_t(i)]);
    for (int i = 0; i < info.eccPerBlock; ++i)
        for (const auto& ecc : eccs) stream.push_back(ecc[size_t(i)]);

    QrMatrix base(version);
    base.place(stream);
    int bestMask = 0;
    long bestScore = -1;
    for (int mask = 0; mask < 8; ++mask) {
        QrMatrix m = base;
        m.applyMask(mask);
        m.formatBits(mask);
        const long score = m.penalty();
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            bestMask = mask;
        }
    }
    QrMatrix m = base;
    m.applyMask(bestMask);
    m.formatBits(bestMask);
    QVector<QVector<bool>> out(m.size, QVector<bool>(m.size));
    for (int y = 0; y < m.size; ++y)
        for (int x = 0; x < m.size; ++x) out[y][x] = m.dark[size_t(y)][size_t(x)];
    return out;
}

// ---- EAN-13 ----------------------------------------------------------------

namespace {

bool asciiDigits(const QString& text, int count)
{
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

}  // namespace

QString ean13Complete(const QString& twelveDigits)
{
    if (!asciiDigits(twelveDigits, 12)) return {};
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) return {};
    symbol->symbology = BARCODE_EANX;
    const QByteArray data = twelveDigits.toLatin1();
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) >=
        ZINT_ERROR)
        return {};
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(symbol->text));
    return asciiDigits(text, 13) && text.startsWith(twelveDigits) ? text : QString();
}

bool isEan13(const QString& text)
{
    return asciiDigits(text, 13) && ean13Complete(text.left(12)) == text;
}

}  // namespace sd::report::codes
