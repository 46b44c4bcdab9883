// INI files in GBK as Windows tools write them, and the kf.ini password scrambling.
#include <QtTest>
#include <inifile.h>
#include <scramble.h>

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
