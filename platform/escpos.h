#pragma once
// Raw output to counter devices and the ESC/POS byte language of receipt
// printers and cash drawers.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <stdexcept>

namespace sd {

// A device or file could not be written; `text` is the system's own message.
class DeviceError : public std::runtime_error {
public:
    explicit DeviceError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

namespace escpos {

// Writes `bytes` to the device named by `path`, then closes it; an error
// while closing is ignored. Character devices, FIFOs and (Unix) sockets are
// written as they are; a regular file, which serves printing to a file, is
// appended to, or created owner-only when it does not exist, and never
// truncated. A path refusedDevicePath() refuses is not touched. A serial line
// without carrier does not hold up the open, a FIFO nobody reads fails at
// once, and a device that takes nothing for a while fails (see
// setDeviceTimeout). Throws DeviceError.
void writeDevice(const QString& path, const QByteArray& bytes);

// Why `path` must not be written as a device ("“path”是…"), empty when it may:
// a folder, a disk, the installation's own files (its databases, settings,
// receipt templates and skin, by name in its folders or as the same file
// under another name) and any SQLite database are refused.
QString refusedDevicePath(const QString& path);

// How long writeDevice waits for a device that takes nothing (10 s).
void setDeviceTimeout(int milliseconds);

// ESC p 0 60 255: a drawer pulse on pin 2 of the drawer connector.
QByteArray drawerPulse();

// Dot widths of the common thermal paper widths (203 dpi print heads).
int dotsForPaperWidth(int millimetres);  // 58 -> 384, 80 -> 576

// A whole page as a print job: initialise, the image as GS v 0 raster
// graphics (dark pixels print), paper cut. The image must already have the
// printer's dot width; blank rows at its end are not fed.
QByteArray rasterJob(const QImage& image);

// 1 bit per pixel, most significant bit first, 1 = dark (below mid-grey).
QByteArray packRow(const QImage& image, int y);

}  // namespace escpos
}  // namespace sd
