// The counter devices: the cash drawer written as a device file, and the
// customer display on a serial port (a pseudo-terminal here).
#include <QtTest>
#include <Udevices.h>
#include <escpos.h>
#include <fcntl.h>
#include <paths.h>
#include <poll.h>
#include <serialdisplay.h>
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
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("systemError");  // empty: the drawer opens
        QTest::newRow("device file") << "drawer" << "";
        QTest::newRow("missing folder") << "no/such/lpt1" << "No such file or directory";
        QTest::newRow("a folder") << "." << "Is a directory";
    }
    void drawer()
    {
        QFETCH(QString, port);
        QFETCH(QString, systemError);
        const QString path = home_.filePath(port);
        if (QFileInfo(path).isFile() || !QFileInfo::exists(path)) {
            QFile old(path);
            if (old.open(QIODevice::WriteOnly)) old.write("left over from before");
        }
        const auto error = till::openDrawer(path);
        if (systemError.isEmpty()) {
            QVERIFY(!error);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("\x1B\x70\x00\x3C\xFF", 5));
        } else {
            QVERIFY(error);
            QCOMPARE(*error, QString("开钱箱出错！请检查连接，没有钱箱请将系统设置的“钱箱接口”选择成空的。\n") + systemError);
        }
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
