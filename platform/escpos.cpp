#include "escpos.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace sd::escpos {

namespace {
int g_timeoutMs = 10000;
QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }
}  // namespace

void writeDevice(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a serial port waiting for its carrier or a
    // printer that takes nothing (no paper, switched off) cannot hang the
    // till: a device that accepts nothing for a while is an error.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) throw DeviceError(systemError(errno));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            const int ready = ::poll(&p, 1, g_timeoutMs);
            if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
            ::close(fd);
            throw DeviceError(QStringLiteral("设备没有接收数据（打印机缺纸、脱机或未开机？）"));
        }
        if (n <= 0) {
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            throw DeviceError(systemError(code));
        }
        done += n;
    }
    ::close(fd);
}

void setDeviceTimeout(int milliseconds) { g_timeoutMs = milliseconds; }

QByteArray drawerPulse() { return QByteArray("\x1B\x70\x00\x3C\xFF", 5); }

int dotsForPaperWidth(int millimetres) { return millimetres >= 80 ? 576 : 384; }

QByteArray packRow(const QImage& image, int y)
{
    const int width = image.width();
    QByteArray row((width + 7) / 8, '\0');
    for (int x = 0; x < width; ++x)
        if (qGray(image.pixel(x, y)) < 128) row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
    return row;
}

QByteArray rasterJob(const QImage& image)
{
    QByteArray out("\x1B\x40", 2);  // ESC @: initialise
    int last = image.height() - 1;
    QByteArray blank;
    for (; last >= 0; --last) {
        const QByteArray row = packRow(image, last);
        if (blank.isEmpty()) blank = QByteArray(row.size(), '\0');
        if (row != blank) break;
    }
    const int rows = last + 1;
    const int bytesPerRow = (image.width() + 7) / 8;
    // Printers take a bounded raster per command; send bands of rows.
    constexpr int Band = 256;
    for (int top = 0; top < rows; top += Band) {
        const int h = std::min(Band, rows - top);
        out += QByteArray("\x1D\x76\x30\x00", 4);
        out += char(bytesPerRow & 0xFF);
        out += char(bytesPerRow >> 8);
        out += char(h & 0xFF);
        out += char(h >> 8);
        for (int y = top; y < top + h; ++y) out += packRow(image, y);
    }
    out += QByteArray("\x1D\x56\x42\x00", 4);  // GS V 66 0: feed to the cutter, partial cut
    return out;
}

}  // namespace sd::escpos
