// The counter devices: the cash drawer written as a device file, and the
// customer display on a serial port (a pseudo-terminal here).
#include <QtTest>
#include <Udevices.h>
#include <escpos.h>
#include <fcntl.h>
#include <paths.h>
#include <poll.h>
#include <serialdisplay.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <settings.h>
#include <unistd.h>

using namespace sd;

namespace {

// A pseudo-terminal: its slave is the serial port, its master what the
// display would receive.
class Pty {
public:
    Pty()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = QString::fromLocal8Bit(ptsname(master_));
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() { ::close(master_); }
    QString port() const { return slave_; }
    // Reads until `tail` has arrived at the end of what was read (or nothing
    // more comes within the safety limit).
    QByteArray readUntil(const QByteArray& tail)
    {
        QByteArray got;
        pollfd p{master_, POLLIN, 0};
        while (!got.endsWith(tail) && ::poll(&p, 1, 5000) > 0) {
            char buf[4096];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, n);
        }
        return got;
    }

private:
    int master_ = -1;
    QString slave_;
};

QByteArray message(const QByteArray& total) { return "\x1B\x51\x41" + total + "\r\x1B\x73\x32"; }

}  // namespace

class TestDevices : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase() { Paths::setHome(home_.path()); }
    void cleanup()
    {
        SerialDisplay::instance().close();
        QFile::remove(settings::szIniPath());
    }

    void drawer_data()
    {
        // What the path names before the drawer opens: a "file" with its
        // content, an "sqlite" database, a "link" or "hardlink" to the
        // named file of the installation, a "folder", a "fifo" with or
        // without a reader, a listening Unix "socket", or nothing.
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("target");    // what a link points at
        QTest::addColumn<QString>("error");     // empty: the drawer opens
        const QString pulse = QString::fromLatin1("\x1B\x70\x00\x3C\xFF", 5);
        const auto refused = [](const QString& what) {
            return "“%1”是" + what + "，不能用作打印机或钱箱的接口";
        };
        QTest::newRow("new file") << "drawer" << "" << "" << "";
        QTest::newRow("file is appended to") << "drawer.txt" << "file" << "" << "";
        QTest::newRow("missing folder") << "no/such/lpt1" << "" << "" << "No such file or directory";
        QTest::newRow("a folder") << "." << "folder" << "" << refused("文件夹");
        QTest::newRow("the shop's database") << "data.db" << "sqlite" << "" << refused("本系统自己的文件");
        QTest::newRow("an empty temp.db") << "temp.db" << "file" << "" << refused("本系统自己的文件");
        QTest::newRow("buding.db not made yet") << "buding.db" << "" << "" << refused("本系统自己的文件");
        QTest::newRow("settings file") << "sz.ini" << "file" << "" << refused("本系统自己的文件");
        QTest::newRow("receipt template") << "样式一.sdr" << "file" << "" << refused("本系统自己的文件");
        QTest::newRow("link to data.db") << "sub/lpt" << "link" << "data.db" << refused("本系统自己的文件");
        QTest::newRow("hard link to skin.skn") << "sub/lpt" << "hardlink" << "skin.skn" << refused("本系统自己的文件");
        QTest::newRow("any SQLite database") << "sub/backup.bak" << "sqlite" << "" << refused("数据库文件");
        QTest::newRow("fifo nobody reads") << "sub/fifo" << "fifo" << "" << "没有程序在接收“%1”的数据";
        QTest::newRow("fifo with a reader") << "sub/fifo" << "fifo reader" << "" << "";
        QTest::newRow("socket") << "sub/sock" << "socket" << "" << "";
        QTest::newRow("null device") << "/dev/null" << "device" << "" << "";
    }
    void drawer()
    {
        QFETCH(QString, port);
        QFETCH(QString, before);
        QFETCH(QString, target);
        QFETCH(QString, error);
        QTemporaryDir home;
        Paths::setHome(home.path());
        QVERIFY(QDir(home.path()).mkpath("sub"));
        const QString path = port.startsWith('/') ? port : home.filePath(port);
        const QByteArray old = "left over from before";
        const QByteArray sqlite = QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\1');
        auto write = [](const QString& file, const QByteArray& bytes) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        int reader = -1, listener = -1;
        const QByteArray name = QFile::encodeName(path);
        if (before == "file") write(path, old);
        else if (before == "sqlite") write(path, sqlite);
        else if (before == "link" || before == "hardlink") {
            write(home.filePath(target), sqlite.left(10));
            if (before == "link") QVERIFY(QFile::link(home.filePath(target), path));
            else QCOMPARE(::link(QFile::encodeName(home.filePath(target)).constData(), name.constData()), 0);
        } else if (before.startsWith("fifo")) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
            if (before == "fifo reader") reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
        } else if (before == "socket") {
            listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            qstrncpy(addr.sun_path, name.constData(), sizeof addr.sun_path);
            QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            QCOMPARE(::listen(listener, 1), 0);
        }
        QByteArray content;
        if (QFileInfo(path).isFile()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            content = f.readAll();
        }
        const bool existed = QFileInfo::exists(path);

        const auto got = till::openDrawer(path);
        const QByteArray drawerPulse("\x1B\x70\x00\x3C\xFF", 5);
        QByteArray received;
        if (reader >= 0) {
            char buf[64];
            const ssize_t n = ::read(reader, buf, sizeof buf);
            if (n > 0) received = QByteArray(buf, n);
            ::close(reader);
        } else if (listener >= 0) {
            const int peer = ::accept(listener, nullptr, nullptr);
            char buf[64];
            const ssize_t n = peer >= 0 ? ::read(peer, buf, sizeof buf) : -1;
            if (n > 0) received = QByteArray(buf, n);
            ::close(peer);
            ::close(listener);
        }
        if (error.isEmpty()) {
            QVERIFY2(!got, qPrintable(got.value_or(QString())));
            if (reader >= 0 || listener >= 0) {
                QCOMPARE(received, drawerPulse);
            } else if (before != "device") {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readAll(), content + drawerPulse);  // never truncated
                struct stat st;
                QCOMPARE(::stat(name.constData(), &st), 0);
                if (!existed) QCOMPARE(st.st_mode & 0777, mode_t(0600));  // owner-only
            }
        } else {
            QVERIFY(got);
            QCOMPARE(*got, QString("开钱箱出错！请检查连接，没有钱箱请将系统设置的“钱箱接口”选择成空的。\n") + QString(error).replace("%1", path));
            // Nothing was written or made.
            QCOMPARE(QFileInfo::exists(path), existed);
            if (QFileInfo(path).isFile()) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readAll(), content);
            }
        }
        Paths::setHome(home_.path());
    }

    void noDrawer()
    {
        const QStringList before = QDir(home_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY(!till::openDrawer(QString()));
        QCOMPARE(QDir(home_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    void deviceThatTakesNothing()
    {
        // A printer that stopped taking data (out of paper, offline): the
        // till gets an error instead of hanging.
        Pty pty;
        escpos::setDeviceTimeout(0);
        try {
            escpos::writeDevice(pty.port(), QByteArray(4 << 20, 'x'));
            QFAIL("written");
        } catch (const DeviceError& e) {
            QCOMPARE(e.text, QString("设备没有接收数据（打印机缺纸、脱机或未开机？）"));
        }
        escpos::setDeviceTimeout(10000);
    }

    void displayShowsTheTotal_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("baud");
        QTest::newRow("130 at 2400 baud") << "130" << "2400";
        QTest::newRow("12.5 at 9600 baud") << "12.5" << "9600";
        QTest::newRow("four decimals") << "0.0005" << "9600";
    }
    void displayShowsTheTotal()
    {
        QFETCH(QString, total);
        QFETCH(QString, baud);
        Pty pty;
        QVERIFY(!pty.port().isEmpty());
        settings::write(settings::DisplayPort, pty.port());
        settings::write(settings::DisplayBaud, baud);
        till::displayTotal(total);
        SerialDisplay::instance().flush();
        QCOMPARE(pty.readUntil(message(total.toLatin1())), message(total.toLatin1()));
    }

    void displayNeverHoldsUpTheTill()
    {
        // No display set: nothing is opened.
        till::displayTotal("130");
        QVERIFY(!SerialDisplay::instance().isOpen());
        // A port that is not there (unplugged adapter): nothing happens, no error.
        settings::write(settings::DisplayPort, home_.filePath("ttyUSB9"));
        till::displayTotal("130");
        QVERIFY(!SerialDisplay::instance().isOpen());
        // A display that takes nothing: the sends still return at once and
        // the newest total is what reaches it once it reads again.
        Pty pty;
        settings::write(settings::DisplayPort, pty.port());
        for (int i = 0; i < 20000; ++i) {
            till::displayTotal(QString::number(i));
            SerialDisplay::instance().flush();
        }
        const QByteArray got = pty.readUntil(message("19999"));
        QVERIFY(got.endsWith(message("19999")));
        QVERIFY(got.size() < 20000 * 10);
    }
};

QTEST_MAIN(TestDevices)
#include "test_devices.moc"
