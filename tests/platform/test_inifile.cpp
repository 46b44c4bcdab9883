// INI files in GBK as Windows tools write them, and the kf.ini password scrambling.
#include <QtTest>
#include <inifile.h>
#include <kfini.h>
#include <scramble.h>
#include <sys/stat.h>

Q_DECLARE_METATYPE(sd::IniFile::Encoding)

using namespace sd;

class TestIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path(const char* n) { return dir.filePath(n); }

private slots:
    void readsGbkWrittenOnWindows()
    {
        // "[运行模式]\r\n值 = 网络版 \r\n[服务器]\r\n值=shop-server\r\n" in GBK
        QFile f(path("kf.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(IniFile::toGbk("; comment\r\n[运行模式]\r\n值 = 网络版 \r\n[服务器]\r\n值=shop-server\r\n"));
        f.close();
        QVERIFY(!f.readAll().contains("\xe7"));  // really not UTF-8
        IniFile ini(path("kf.ini"));
        QCOMPARE(ini.readString("运行模式", "值", "default"), QString("网络版"));
        QCOMPARE(ini.readString("服务器", "值", "default"), QString("shop-server"));
        QCOMPARE(ini.readString("密码", "值", "default"), QString("default"));
        QCOMPARE(ini.readString("运行模式", "别的", "default"), QString("default"));
    }

    void missingFileReadsDefault()
    {
        QCOMPARE(IniFile(path("none.ini")).readString("a", "b", "default"), QString("default"));
    }

    void writesInPlaceAndRoundTrips()
    {
        IniFile ini(path("sz.ini"));
        ini.writeString("公司简称", "类型", "青禾");
        ini.writeString("打印份数", "类型", "1");
        ini.writeString("公司简称", "类型", "");  // empty stays empty
        ini.writeString("打印份数", "类型", "3");
        ini.writeString("[尺码]", "类型", "a=b");
        QCOMPARE(ini.readString("公司简称", "类型", "default"), QString(""));
        QCOMPARE(ini.readString("打印份数", "类型", "default"), QString("3"));
        QFile f(path("sz.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes.count("[打印份数]" ? IniFile::toGbk("[打印份数]") : QByteArray()), 1);
        QVERIFY(bytes.contains(IniFile::toGbk("公司简称")));
    }

    void unwritableFileThrows()
    {
        IniFile ini(dir.filePath("no/such/folder/x.ini"));
        QVERIFY_THROWS_EXCEPTION(IniError, ini.writeString("a", "b", "c"));
    }

    void scrambleLengths_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("chars");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one") << 1 << 2;
        QTest::newRow("two") << 2 << 3;
        QTest::newRow("three") << 3 << 4;
        QTest::newRow("7500") << 7500 << 10000;
        QTest::newRow("7501") << 7501 << 10000;
    }
    void scrambleLengths()
    {
        QFETCH(int, bytes);
        QFETCH(int, chars);
        QByteArray p;
        for (int i = 0; i < bytes; ++i) p.append(char(i * 37 + 11));
        const QByteArray s = ScramblePassword(p);
        QCOMPARE(s.size(), chars);
        for (char c : s) QVERIFY(c >= '?' && c <= '~');
        QCOMPARE(UnscramblePassword(s), p.left(7500));
        if (bytes == 7501) QCOMPARE(s, ScramblePassword(p.left(7500)));
    }

    void scrambleKnownValue()
    {
        // "Man" is 010011 010110 000101 101110
        QCOMPARE(ScramblePassword("Man"), QByteArray("RUDm"));
        QCOMPARE(UnscramblePassword("RUDm"), QByteArray("Man"));
    }

    void belowOffsetIsKeptAsIs()
    {
        QCOMPARE(UnscramblePassword("123456"), QByteArray("123456"));
        // a plain character in the middle drops the pending bits
        QCOMPARE(UnscramblePassword("RU1RUDm"), QByteArray("M1Man"));
    }

    // kf.ini as editors save it: each encoding is read as such, and a write
    // keeps it (and its byte-order mark).
    void encodings_data()
    {
        QTest::addColumn<IniFile::Encoding>("encoding");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("GBK") << IniFile::Encoding::Gbk << QByteArray("[");
        QTest::newRow("UTF-8") << IniFile::Encoding::Utf8 << QByteArray("[");
        QTest::newRow("UTF-8 with BOM") << IniFile::Encoding::Utf8Bom << QByteArray("\xEF\xBB\xBF[");
        QTest::newRow("UTF-16 LE with BOM") << IniFile::Encoding::Utf16LeBom << QByteArray("\xFF\xFE[\0", 4);
        QTest::newRow("UTF-16 BE with BOM") << IniFile::Encoding::Utf16BeBom << QByteArray("\xFE\xFF\0[", 4);
    }
    void encodings()
    {
        QFETCH(IniFile::Encoding, encoding);
        QFETCH(QByteArray, start);
        const QString file = path("enc.ini");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(IniFile::encode("[运行模式]\r\n值=网络版\r\n[服务器]\r\n值=收银台一号\r\n", encoding));
        }
        KfIni kf(file);
        QVERIFY(kf.network());
        QCOMPARE(kf.connection().server, QString("收银台一号"));

        IniFile ini(file);
        QCOMPARE(ini.encoding(), encoding);
        ini.writeString("公司简称", "类型", "青禾服饰");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith(start));
        QCOMPARE(IniFile::detect(bytes), encoding);
        QCOMPARE(ini.readString("公司简称", "类型", "default"), QString("青禾服饰"));
        QCOMPARE(ini.readString("运行模式", "值", "default"), QString("网络版"));
        // a character GBK cannot hold: refused in a GBK file, kept in the others
        const QString emoji = QString::fromUtf8("店\xF0\x9F\x98\x80");
        if (encoding == IniFile::Encoding::Gbk) {
            QVERIFY_THROWS_EXCEPTION(IniError, ini.writeString("公司简称", "类型", emoji));
            QCOMPARE(ini.readString("公司简称", "类型", "default"), QString("青禾服饰"));
        } else {
            ini.writeString("公司简称", "类型", emoji);
            QCOMPARE(ini.readString("公司简称", "类型", "default"), emoji);
        }
    }

    void plainAsciiAndNewFilesAreGbk()
    {
        QFile f(path("ascii.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[a]\r\nb=c\r\n");
        f.close();
        IniFile ini(path("ascii.ini"));
        ini.writeString("公司简称", "类型", "青禾");
        QCOMPARE(ini.encoding(), IniFile::Encoding::Gbk);
        IniFile fresh(path("fresh.ini"));
        fresh.writeString("公司简称", "类型", "青禾");
        QCOMPARE(fresh.encoding(), IniFile::Encoding::Gbk);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains(IniFile::toGbk("青禾")));
    }

    void oversizedFileIsRefused()
    {
        QFile f(path("big.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[运行模式]\r\n");
        f.write(QByteArray(MaxSettingsFileSize, ';'));
        f.close();
        IniFile ini(path("big.ini"));
        try {
            ini.readString("运行模式", "值", "default");
            QFAIL("an oversized file was read");
        } catch (const IniError& e) {
            QVERIFY2(e.text.contains("big.ini"), qPrintable(e.text));
        }
        QVERIFY_THROWS_EXCEPTION(IniError, ini.writeString("a", "b", "c"));
        QCOMPARE(QFileInfo(path("big.ini")).size(), MaxSettingsFileSize + 16);
    }

    // Secrets are owner-only however the file comes to be, whatever the umask;
    // other settings files are never writable by others.
    void permissionsUnderOpenUmask_data()
    {
        QTest::addColumn<bool>("secret");
        QTest::addColumn<bool>("existedReadable");
        QTest::addColumn<int>("mode");
        QTest::newRow("new secret") << true << false << 0600;
        QTest::newRow("secret, readable before") << true << true << 0600;
        QTest::newRow("new shared") << false << false << 0644;
        QTest::newRow("shared keeps its mode") << false << true << 0664;
    }
    void permissionsUnderOpenUmask()
    {
        QFETCH(bool, secret);
        QFETCH(bool, existedReadable);
        QFETCH(int, mode);
        const QString file = path("perm.ini");
        QFile::remove(file);
        const mode_t old = umask(0);
        if (existedReadable) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[a]\r\nb=c\r\n");
            f.close();
            QVERIFY(chmod(QFile::encodeName(file).constData(), 0664) == 0);
        }
        IniFile ini(file, secret ? IniFile::Access::OwnerOnly : IniFile::Access::Shared);
        ini.writeString("密码", "值", "RUDm");
        umask(old);
        struct stat st {};
        QVERIFY(stat(QFile::encodeName(file).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 0777), mode);
    }

    void kfIniRefusesWhatItCannotStore()
    {
        const QString file = path("kf-refuse.ini");
        KfIni kf(file);
        kf.setConnection({"srv", "shop", "clerk", "旧密码"});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // the password is scrambled over GBK bytes: a character GBK lacks
        // would come back changed, so nothing is written
        QVERIFY_THROWS_EXCEPTION(IniError, kf.setConnection({"srv2", "shop", "clerk", QString::fromUtf8("新\xF0\x9F\x98\x80")}));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(kf.connection().password, QString("旧密码"));
        QCOMPARE(kf.connection().server, QString("srv"));
        QVERIFY(!kf.network());
    }

    void kfIniWaitSeconds_data()
    {
        QTest::addColumn<QString>("stored");  // null: no section
        QTest::addColumn<int>("seconds");
        QTest::newRow("missing") << QString() << 30;
        QTest::newRow("five") << "5" << 5;
        QTest::newRow("zero") << "0" << 30;
        QTest::newRow("negative") << "-3" << 30;
        QTest::newRow("text") << "快" << 30;
    }
    void kfIniWaitSeconds()
    {
        QFETCH(QString, stored);
        QFETCH(int, seconds);
        const QString file = path("kf-wait.ini");
        QFile::remove(file);
        if (!stored.isNull()) IniFile(file).writeString("语句超时", "值", stored);
        QCOMPARE(KfIni(file).waitSeconds(), seconds);
    }

    void gbkPasswordThroughIni()
    {
        const QString pw = "店铺密码 pass;=[x]";
        IniFile ini(path("kf2.ini"));
        ini.writeString("密码", "值", IniFile::fromGbk(ScramblePassword(IniFile::toGbk(pw))));
        const QString back = IniFile::fromGbk(UnscramblePassword(IniFile::toGbk(ini.readString("密码", "值", "default"))));
        QCOMPARE(back, pw);
    }
};

QTEST_APPLESS_MAIN(TestIniFile)
#include "test_inifile.moc"
