#include "reportcodes.h"

#include <algorithm>
#include <memory>
#include <zint.h>

namespace sd::report::codes {

namespace {

using ZintSymbol = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

// Encodes `data` in the given symbology; null when libzint refuses it.
ZintSymbol encode(int symbology, const QByteArray& data, int option1 = 0, int option2 = 0)
{
    ZintSymbol symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol || data.isEmpty()) return ZintSymbol(nullptr, ZBarcode_Delete);
    symbol->symbology = symbology;
    symbol->input_mode = DATA_MODE;
    symbol->option_1 = option1;
    symbol->option_2 = option2;
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) >=
        ZINT_ERROR)
        return ZintSymbol(nullptr, ZBarcode_Delete);
    return symbol;
}

Symbol modules(const ZintSymbol& z)
{
    Symbol s;
    if (!z || z->rows <= 0 || z->width <= 0) return s;
    s.width = z->width;
    for (int y = 0; y < z->rows; ++y) {
        QVector<bool> row(z->width);
        for (int x = 0; x < z->width; ++x) row[x] = ((z->encoded_data[y][x >> 3] >> (x & 7)) & 1) != 0;
        s.rows << row;
    }
    s.text = QString::fromUtf8(reinterpret_cast<const char*>(z->text));
    return s;
}

bool asciiDigits(const QString& text, int count)
{
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

constexpr int QrLevelM = 2;

}  // namespace

Symbol code128(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126) return {};
    Symbol s = modules(encode(BARCODE_CODE128, text.toLatin1()));
    s.text = text;
    return s;
}

Symbol ean13(const QString& digits)
{
    if (!asciiDigits(digits, 12) && !isEan13(digits)) return {};
    Symbol s = modules(encode(BARCODE_EANX, digits.toLatin1()));
    if (s.width != Ean13Modules || !asciiDigits(s.text, 13)) return {};
    return s;
}

Symbol qrCode(const QByteArray& data, int maxVersion)
{
    Symbol s = modules(encode(BARCODE_QRCODE, data, QrLevelM));
    if (s.width > 17 + 4 * std::clamp(maxVersion, 1, 40)) return {};
    return s;
}

int qrCapacity(int maxVersion)
{
    // The longest run of bytes outside every compacted mode that still fits.
    int low = 0, high = 2953;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (qrCode(QByteArray(mid, 'x'), maxVersion).isEmpty()) high = mid - 1;
        else low = mid;
    }
    return low;
}

QString ean13Complete(const QString& twelveDigits)
{
    if (!asciiDigits(twelveDigits, 12)) return {};
    const ZintSymbol symbol = encode(BARCODE_EANX, twelveDigits.toLatin1());
    if (!symbol) return {};
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(symbol->text));
    return asciiDigits(text, 13) && text.startsWith(twelveDigits) ? text : QString();
}

bool isEan13(const QString& text)
{
    return asciiDigits(text, 13) && ean13Complete(text.left(12)) == text;
}

}  // namespace sd::report::codes
