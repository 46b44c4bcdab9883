#pragma once
// Machine-readable codes for receipts and hang tags, encoded by libzint:
// Code 128 and EAN-13 bar codes and QR codes.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace sd::report::codes {

// A symbol as rows of modules; a bar code has one row, drawn as tall as
// its item.
struct Symbol {
    int width = 0;                      // modules across
    QVector<QVector<bool>> rows;        // dark (true) and light modules
    QString text;                       // the human-readable text
    bool isEmpty() const { return rows.isEmpty(); }
};

// Code 128 of printable ASCII text, without the quiet zone (libzint picks
// the code sets). Empty for an empty text, characters outside that range or
// more than libzint's 60 symbol characters.
Symbol code128(const QString& text);

// EAN-13 from twelve digits (the check digit is added) or thirteen with the
// right check digit. 95 modules; `text` holds the thirteen digits. Empty for
// anything else.
Symbol ean13(const QString& digits);
// Module ranges of an EAN-13 symbol: the guard bars, drawn longer, and the
// two halves that carry the digits under them.
inline constexpr int Ean13Modules = 95;
inline constexpr int Ean13LeftHalf = 3, Ean13CentreGuard = 45, Ean13RightHalf = 50, Ean13EndGuard = 92;

// A QR code (byte data, error correction level M) of at most `maxVersion`
// (1 to 40: 21 to 177 modules across) as a square of modules, without the
// quiet zone. Empty when the data is empty or does not fit.
Symbol qrCode(const QByteArray& data, int maxVersion = 40);
// The most bytes a QR code of at most `maxVersion` holds at level M.
int qrCapacity(int maxVersion);

// EAN-13 through libzint. `ean13Complete` takes the first twelve digits and
// returns all thirteen with the check digit the library computes; empty for
// anything but twelve ASCII digits. `isEan13` tells whether a text is
// thirteen digits whose last is the right check digit.
QString ean13Complete(const QString& twelveDigits);
bool isEan13(const QString& text);

}  // namespace sd::report::codes
