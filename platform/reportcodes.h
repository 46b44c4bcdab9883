#pragma once
// Machine-readable codes for receipts: Code 128 bar codes and QR codes.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace sd::report::codes {

// Code 128 as module widths, bar first, alternating bar and space (start
// symbol, data, check symbol, stop). Digits use code set C, other printable
// ASCII code set B. Empty for an empty text or characters outside ASCII.
QVector<int> code128(const QString& text);

// A QR code (byte mode, error correction level M, versions 1 to 6, up to 106
// bytes) as rows of dark (true) and light modules, without the quiet zone.
// Empty when the data is empty or too long.
QVector<QVector<bool>> qrCode(const QByteArray& data);
inline constexpr int QrCapacity = 106;  // bytes

// EAN-13 through libzint. `ean13Complete` takes the first twelve digits and
// returns all thirteen with the check digit the library computes; empty for
// anything but twelve ASCII digits. `isEan13` tells whether a text is
// thirteen digits whose last is the right check digit.
QString ean13Complete(const QString& twelveDigits);
bool isEan13(const QString& text);

}  // namespace sd::report::codes
