#include "escpos.h"

#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace sd::escpos {

namespace {
int g_timeoutMs = 10000;
QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// The installation's own files, by name: databases (with their journals),
// settings, receipt templates, skin.
const QStringList& ownFilePatterns()
{
    static const QStringList p = {
        QStringLiteral("data.db*"), QStringLiteral("temp.db*"), QStringLiteral("buding.db*"),
        QStringLiteral("*.ini"),    QStringLiteral("*.sdr"),    QStringLiteral("skin.skn")};
    return p;
}

bool isOwnName(const QString& fileName)
{
    for (const QString& pattern : ownFilePatterns())
        if (QDir::match(pattern, fileName)) return true;
    return false;
}

QStringList installationDirs()
{
    QStringList dirs;
    for (const QString& d : {Paths::programDir(), Paths::dataDir()}) {
        const QString c = QFileInfo(d).canonicalFilePath();
        if (!c.isEmpty() && !dirs.contains(c)) dirs << c;
    }
    return dirs;
}

// The same file as one of the installation's own (a hard or symbolic link
// to it, or its name spelled another way).
bool isOwnFile(const struct stat& target)
{
    for (const QString& dir : installationDirs()) {
        const QStringList names =
            QDir(dir).entryList(ownFilePatterns(), QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
        for (const QString& n : names) {
            struct stat st;
            if (::stat(QFile::encodeName(QDir(dir).filePath(n)).constData(), &st) == 0 && st.st_dev == target.st_dev
                && st.st_ino == target.st_ino)
                return true;
        }
    }
    return false;
}

bool isSqliteFile(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    char head[16];
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return n == 16 && std::memcmp(head, "SQLite format 3\0", 16) == 0;
}

QString refused(const QString& path, const QString& what)
{
    return QStringLiteral("“%1”是%2，不能用作打印机或钱箱的接口").arg(path, what);
}

// SIGPIPE is held back while writing to a FIFO or socket whose reader has
// gone (the write then fails with EPIPE), and one raised meanwhile is taken
// off again, so the program is never ended by it.
class NoSigpipe {
public:
    NoSigpipe()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigpending(&pending_);
        pthread_sigmask(SIG_BLOCK, &pipe, &old_);
    }
    ~NoSigpipe()
    {
        if (!sigismember(&pending_, SIGPIPE)) {
            sigset_t pipe, now;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            sigpending(&now);
            if (sigismember(&now, SIGPIPE)) {
                const timespec zero{0, 0};
                sigtimedwait(&pipe, nullptr, &zero);
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t old_, pending_;
};

int connectSocket(const QString& path, const QByteArray& name)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof addr.sun_path) throw DeviceError(QStringLiteral("“%1”的路径太长").arg(path));
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    for (const int type : {SOCK_STREAM, SOCK_SEQPACKET, SOCK_DGRAM}) {
        const int fd = ::socket(AF_UNIX, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) throw DeviceError(systemError(errno));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return fd;
        const int code = errno;
        ::close(fd);
        if (code != EPROTOTYPE) throw DeviceError(QStringLiteral("无法连接“%1”：%2").arg(path, systemError(code)));
    }
    throw DeviceError(QStringLiteral("无法连接“%1”").arg(path));
}

}  // namespace

QString refusedDevicePath(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        // Not there yet: a file would be created, but never under the name
        // of one of the installation's files in its folders.
        const QFileInfo info(path);
        const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (isOwnName(info.fileName()) && installationDirs().contains(dir)) return refused(path, QStringLiteral("本系统自己的文件"));
        return {};
    }
    if (S_ISDIR(st.st_mode)) return refused(path, QStringLiteral("文件夹"));
    if (S_ISBLK(st.st_mode)) return refused(path, QStringLiteral("磁盘"));
    if (!S_ISREG(st.st_mode)) return {};
    if (isOwnFile(st)) return refused(path, QStringLiteral("本系统自己的文件"));
    if (isSqliteFile(name)) return refused(path, QStringLiteral("数据库文件"));
    return {};
}

void writeDevice(const QString& path, const QByteArray& bytes)
{
    if (const QString why = refusedDevicePath(path); !why.isEmpty()) throw DeviceError(why);
    const QByteArray name = QFile::encodeName(path);
    struct stat before;
    const bool exists = ::stat(name.constData(), &before) == 0;
    int fd = -1;
    if (exists && S_ISSOCK(before.st_mode)) {
        fd = connectSocket(path, name);
    } else {
        // Non-blocking, so that a serial port waiting for its carrier, a FIFO
        // nobody reads or a printer that takes nothing (no paper, switched
        // off) cannot hang the till: a device that accepts nothing for a
        // while is an error.
        int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
        if (!exists) flags |= O_CREAT | O_EXCL | O_APPEND;
        else if (S_ISREG(before.st_mode)) flags |= O_APPEND;
        fd = ::open(name.constData(), flags, 0600);
        if (fd < 0 && errno == ENXIO && exists && S_ISFIFO(before.st_mode))
            throw DeviceError(QStringLiteral("没有程序在接收“%1”的数据").arg(path));
        if (fd < 0) throw DeviceError(systemError(errno));
        // The path must still name what was checked.
        struct stat now;
        if (::fstat(fd, &now) != 0 || (exists && (now.st_dev != before.st_dev || now.st_ino != before.st_ino))) {
            ::close(fd);
            throw DeviceError(QStringLiteral("“%1”在写入前被换掉了").arg(path));
        }
    }
    NoSigpipe noSigpipe;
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
            if (code == EPIPE) throw DeviceError(QStringLiteral("接收“%1”数据的程序已经关闭").arg(path));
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
