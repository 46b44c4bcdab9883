// The system settings dialog: receipt style and copies in sz.ini, the
// counter device settings, and the template designer.
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <Uxitong_shezhi.h>
#include <appcontext.h>
#include <inifile.h>
#include <paths.h>
#include <reportpreview.h>
#include <settings.h>
#include <ui.h>
#include <winregistry.h>

#include "printfixture.h"

using namespace sd;

class TestXitongShezhi : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    std::unique_ptr<TFxitong_shezhi> dlg_;

    QString sz(const char* section) const
    {
        return IniFile(settings::szIniPath()).readString(QString::fromUtf8(section), "类型", "default");
    }
    // Opens the dialog as the main window does and hands it to `body`.
    void run(const std::function<void(TFxitong_shezhi*)>& body, ui::Script& script)
    {
        script.onDialog([&](QDialog* d) { body(static_cast<TFxitong_shezhi*>(d)); });
        ui::execModal(dlg_.get());
    }
    static void typeCopies(TFxitong_shezhi* d, const QString& text)
    {
        d->SpinEdit1->selectAll();
        QTest::keyClick(d->SpinEdit1, Qt::Key_Delete);
        QTest::keyClicks(d->SpinEdit1, text);
    }

private slots:
    void initTestCase()
    {
        Paths::setHome(home_.path());
        dlg_ = std::make_unique<TFxitong_shezhi>();
    }
    void init()
    {
        QFile::remove(settings::szIniPath());
        AppContext.ReceiptStyle = "样式一";
        AppContext.PrintCopies = "1";
        AppContext.PointsDivisor = Money(1);
        AppContext.FractionalPoints = false;
        AppContext.DrawerPort.clear();
        AppContext.ReceiptTitle.clear();
    }

    void registered()
    {
        registerCoreWindows();
        QVERIFY(windows::has("TFxitong_shezhi"));
    }

    void showChecksTheStyle_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("checked");
        QTest::newRow("样式四") << "样式一" << "样式四" << "rbys4";
        QTest::newRow("样式五, second row") << "样式一" << "样式五" << "rbys5";
        QTest::newRow("no match keeps the previous choice") << "样式二" << "样式七" << "rbys2";
        QTest::newRow("match is exact") << "样式三" << " 样式六" << "rbys3";
    }
    void showChecksTheStyle()
    {
        QFETCH(QString, before);
        QFETCH(QString, style);
        QFETCH(QString, checked);
        ui::Script s;
        AppContext.ReceiptStyle = before;
        run([](TFxitong_shezhi* d) { d->Button2->click(); }, s);
        AppContext.ReceiptStyle = style;
        AppContext.PrintCopies = "7";
        run([&](TFxitong_shezhi* d) {
            QVERIFY(d->findChild<QRadioButton*>(checked)->isChecked());
            QCOMPARE(d->SpinEdit1->value(), 7);
            // Two rows: 样式一 … 样式四, then 样式五 and 样式六.
            QCOMPARE(d->rbys4->y(), d->rbys1->y());
            QVERIFY(d->rbys4->x() > d->rbys3->x());
            QVERIFY(d->rbys5->y() > d->rbys1->y());
            QCOMPARE(d->rbys5->x(), d->rbys1->x());
            d->Button2->click();
        }, s);
        QVERIFY(s.unexpectedDialogs.isEmpty());
    }

    void okWritesSzIni()
    {
        ui::Script s;
        run([](TFxitong_shezhi* d) {
            d->rbys6->setChecked(true);
            typeCopies(d, "3");
            d->editReceiptTitle->setText("青禾服饰旗舰店");
            d->editDrawerPort->setText(" /dev/usb/lp0 ");
            d->cbDisplayPort->setCurrentText("/dev/ttyUSB0");
            d->cbDisplayBaud->setCurrentText("9600");
            d->editPointsDivisor->setText("2.50");
            d->chkFractionalPoints->setChecked(true);
            d->cbPrinterKind->setCurrentText("ESC/POS");
            d->cbPrinter->setCurrentText("/dev/usb/lp1");
            d->cbPaperWidth->setCurrentText("80");
            QCOMPARE(d->cbUnitCodePrefix->currentText(), QString("20"));
            d->cbUnitCodePrefix->setCurrentText("25");
            d->Button1->click();
            QVERIFY(!d->isVisible());
        }, s);
        QVERIFY(s.messages.isEmpty());
        QCOMPARE(sz("默认自定义打印报表样式"), QString("样式六"));
        QCOMPARE(sz("打印份数"), QString("3"));
        QCOMPARE(AppContext.ReceiptStyle, QString("样式六"));
        QCOMPARE(AppContext.PrintCopies, QString("3"));
        QCOMPARE(settings::receiptTemplateFile(AppContext.ReceiptStyle), Paths::programFile("自定义报表6.sdr"));
        // The counter settings, in sz.ini and at once in AppContext.
        QCOMPARE(sz("小票标题"), QString("青禾服饰旗舰店"));
        QCOMPARE(sz("钱箱接口"), QString("/dev/usb/lp0"));
        QCOMPARE(sz("顾客显示屏接口"), QString("/dev/ttyUSB0"));
        QCOMPARE(sz("顾客显示屏速率"), QString("9600"));
        QCOMPARE(sz("积分金额"), QString("2.5"));
        QCOMPARE(sz("小数积分"), QString("是"));
        QCOMPARE(sz("小票打印方式"), QString("ESC/POS"));
        QCOMPARE(sz("小票打印机"), QString("/dev/usb/lp1"));
        QCOMPARE(sz("小票纸宽"), QString("80"));
        QCOMPARE(sz("条码前缀"), QString("25"));
        QCOMPARE(AppContext.ReceiptTitle, QString("青禾服饰旗舰店"));
        QCOMPARE(AppContext.DrawerPort, QString("/dev/usb/lp0"));
        QCOMPARE(AppContext.PointsDivisor, Money::parse("2.5"));
        QVERIFY(AppContext.FractionalPoints);
        const auto target = settings::receiptPrinter();
        QCOMPARE(target.kind, report::PrinterTarget::EscPos);
        QCOMPARE(target.dots, 576);
        // The file is GBK text.
        QFile f(settings::szIniPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains(IniFile::toGbk("[默认自定义打印报表样式]")));
        // Shown again, the dialog reads back what was saved.
        run([](TFxitong_shezhi* d) {
            QVERIFY(d->rbys6->isChecked());
            QCOMPARE(d->SpinEdit1->value(), 3);
            QCOMPARE(d->editPointsDivisor->text(), QString("2.5"));
            QCOMPARE(d->cbPrinter->currentText(), QString("/dev/usb/lp1"));
            QVERIFY(d->chkFractionalPoints->isChecked());
            QCOMPARE(d->cbUnitCodePrefix->currentText(), QString("25"));
            d->Button2->click();
        }, s);
    }

    void cancelChangesNothing()
    {
        ui::Script s;
        run([](TFxitong_shezhi* d) {
            d->rbys3->setChecked(true);
            typeCopies(d, "9");
            d->editDrawerPort->setText("/dev/usb/lp0");
            d->Button2->click();
        }, s);
        QVERIFY(!QFile::exists(settings::szIniPath()));
        QCOMPARE(AppContext.ReceiptStyle, QString("样式一"));
        QCOMPARE(AppContext.PrintCopies, QString("1"));
        QVERIFY(AppContext.DrawerPort.isEmpty());
    }

    void copiesCorrected_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("in range") << "42" << "42";
        QTest::newRow("above 100") << "150" << "100";
        QTest::newRow("zero") << "0" << "1";
        QTest::newRow("negative") << "-5" << "1";
        QTest::newRow("huge") << "99999999999999999999" << "100";
        QTest::newRow("empty keeps the value shown") << "" << "7";
        QTest::newRow("lone sign keeps the value shown") << "+" << "7";
        QTest::newRow("letters are not taken") << "1a2" << "12";
    }
    void copiesCorrected()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        AppContext.PrintCopies = "7";
        ui::Script s;
        run([&](TFxitong_shezhi* d) {
            typeCopies(d, typed);
            d->Button1->click();
        }, s);
        QCOMPARE(AppContext.PrintCopies, stored);
        QCOMPARE(sz("打印份数"), stored);
    }

    void unsoundSettingsRefused_data()
    {
        QTest::addColumn<QString>("divisor");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("printerKind");
        QTest::addColumn<QString>("message");
        QTest::newRow("points per 0") << "0" << "2400" << "系统打印机" << "积分金额必须是大于 0 的数字（消费多少元积 1 分）。";
        QTest::newRow("points per nothing") << "" << "2400" << "系统打印机" << "积分金额必须是大于 0 的数字（消费多少元积 1 分）。";
        QTest::newRow("negative points") << "-10" << "2400" << "系统打印机" << "积分金额必须是大于 0 的数字（消费多少元积 1 分）。";
        QTest::newRow("display speed") << "1" << "fast" << "系统打印机" << "顾客显示屏速率必须是正整数，例如 2400 或 9600。";
        QTest::newRow("thermal printer without device") << "1" << "2400" << "ESC/POS"
                                                        << "请填写 ESC/POS 小票打印机的设备，例如 /dev/usb/lp0。";
    }
    void unsoundSettingsRefused()
    {
        QFETCH(QString, divisor);
        QFETCH(QString, baud);
        QFETCH(QString, printerKind);
        QFETCH(QString, message);
        ui::Script s;
        run([&](TFxitong_shezhi* d) {
            d->rbys2->setChecked(true);
            d->editPointsDivisor->setText(divisor);
            d->cbDisplayBaud->setCurrentText(baud);
            d->cbPrinterKind->setCurrentText(printerKind);
            d->cbPrinter->setCurrentText("");
            d->Button1->click();
            QVERIFY(d->isVisible());  // stays open for a correction
            d->Button2->click();
        }, s);
        QCOMPARE(s.texts(), QStringList{message});
        QVERIFY(!QFile::exists(settings::szIniPath()));
        QCOMPARE(AppContext.ReceiptStyle, QString("样式一"));
        QCOMPARE(AppContext.PointsDivisor, Money(1));
    }

    void devicePathsRefused_data()
    {
        // The shop's files are never taken for a device: %1 is the
        // installation folder.
        QTest::addColumn<QString>("printer");  // the ESC/POS device; empty: the system printer
        QTest::addColumn<QString>("drawer");
        QTest::addColumn<QString>("message");
        QTest::newRow("drawer on data.db") << "" << "%1/data.db"
                                           << "钱箱接口：“%1/data.db”是本系统自己的文件，不能用作打印机或钱箱的接口。";
        QTest::newRow("drawer on a template") << "" << " %1/样式一.sdr "
                                              << "钱箱接口：“%1/样式一.sdr”是本系统自己的文件，不能用作打印机或钱箱的接口。";
        QTest::newRow("printer on sz.ini's folder") << "%1" << "" << "小票打印机：“%1”是文件夹，不能用作打印机或钱箱的接口。";
        QTest::newRow("printer on temp.db") << "%1/temp.db" << "/dev/null"
                                            << "小票打印机：“%1/temp.db”是本系统自己的文件，不能用作打印机或钱箱的接口。";
    }
    void devicePathsRefused()
    {
        QFETCH(QString, printer);
        QFETCH(QString, drawer);
        QFETCH(QString, message);
        QFile db(home_.filePath("data.db"));
        QVERIFY(db.open(QIODevice::WriteOnly));
        db.write(QByteArray("SQLite format 3\0", 16));
        db.close();
        const QByteArray before = QByteArray("SQLite format 3\0", 16);
        ui::Script s;
        run([&](TFxitong_shezhi* d) {
            d->cbPrinterKind->setCurrentText(printer.isEmpty() ? "系统打印机" : "ESC/POS");
            if (!printer.isEmpty()) d->cbPrinter->setCurrentText(QString(printer).replace("%1", home_.path()));
            d->editDrawerPort->setText(QString(drawer).replace("%1", home_.path()));
            d->editPointsDivisor->setText("1");
            d->Button1->click();
            QVERIFY(d->isVisible());  // stays open for a correction
            d->Button2->click();
        }, s);
        QCOMPARE(s.texts(), QStringList{message.arg(home_.path())});
        QVERIFY(!QFile::exists(settings::szIniPath()));
        QVERIFY(AppContext.DrawerPort.isEmpty());
        QVERIFY(db.open(QIODevice::ReadOnly));
        QCOMPARE(db.readAll(), before);
    }

    void designer()
    {
        const QString file2 = Paths::programFile("自定义报表2.sdr");
        QFile::remove(file2);
        QVERIFY(QFile::copy(test::shippedTemplate(2), file2));
        QFile::setPermissions(file2, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(Paths::programFile("自定义报表5.sdr"));
        ui::Script s;
        run([&](TFxitong_shezhi* d) {
            d->rbys2->setChecked(true);
            s.onDialog([&](QDialog* dd) {
                auto* des = static_cast<report::DesignerDialog*>(dd);
                QCOMPARE(des->file(), file2);
                QVERIFY(des->templateText().contains("销 售 小 票"));
                // Laid out as printed: two sample lines, the page one detail band longer.
                QCOMPARE(des->preview().pageSize, QSizeF(227, 356 + 30));
                QCOMPARE(des->preview().pageCount(), 1);
                QVERIFY(des->preview().texts().contains("会员卡号：A0012"));
                // Live preview while typing; a broken line is named and the last good layout stays.
                des->editText->setPlainText(des->templateText().replace("销 售 小 票", "欢 迎 光 临"));
                QVERIFY(des->preview().texts().contains("欢 迎 光 临"));
                des->editText->setPlainText(des->templateText() + "\ncircle x=1\n");
                QVERIFY(des->errorText().contains("不认识的语句“circle”"));
                QVERIFY(des->preview().texts().contains("欢 迎 光 临"));
                des->btnSave->click();  // refused: the file stays as it was
                des->editText->setPlainText(des->templateText().remove("\ncircle x=1\n"));
                QVERIFY(des->errorText().isEmpty());
                s.onDialog([](QDialog* p) { QVERIFY(qobject_cast<report::PreviewDialog*>(p)); });
                des->btnPreview->click();
                des->btnSave->click();
                des->btnClose->click();
            });
            d->Button44->click();
            // A style without a template file starts from the empty template.
            d->rbys5->setChecked(true);
            s.onDialog([&](QDialog* dd) {
                auto* des = static_cast<report::DesignerDialog*>(dd);
                QCOMPARE(des->templateText(), report::emptyTemplateText());
                QCOMPARE(des->file(), Paths::programFile("自定义报表5.sdr"));
                des->btnSave->click();
                des->btnClose->click();
            });
            d->Button44->click();
            d->Button2->click();
        }, s);
        QVERIFY(s.unexpectedDialogs.isEmpty());
        QCOMPARE(s.texts().size(), 1);
        QVERIFY(s.texts()[0].contains("第 "));
        QFile f(file2);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString saved = QString::fromUtf8(f.readAll());
        QVERIFY(saved.contains("欢 迎 光 临"));
        QVERIFY(!saved.contains("circle"));
        QVERIFY(QFile::exists(Paths::programFile("自定义报表5.sdr")));
    }
};

QTEST_MAIN(TestXitongShezhi)
#include "test_xitong_shezhi.moc"
