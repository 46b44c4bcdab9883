// The till's ticket, keys, line dialogs, member card and payment dialog,
// driven as a cashier would.
#include "tillfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTabWidget>
#include <limits>
#include <Uchengpi_dazhe.h>
#include <Udanjia.h>
#include <Udazhe.h>
#include <Ushuliang.h>
#include <inifile.h>
#include <settings.h>
#include <unitcodes.h>

using namespace sd;
using namespace sd::test;

namespace {
QPushButton* button(QDialog* d, const char* name) { return d->findChild<QPushButton*>(name); }
QLineEdit* box(QDialog* d, const char* name) { return d->findChild<QLineEdit*>(name); }
}  // namespace

class TestTill : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    // ---- finding and adding articles ----------------------------------------

    void scanningAddsOnceAndCountsUp()
    {
        TillFixture f;
        // typed at keyboard speed, every character arrives; each Enter adds one piece
        f.scan("A1001");
        QCOMPARE(f.till->Edit1->text(), QString());
        QVERIFY(!f.till->DBGridEh2->isVisible());
        f.scan("A1001");
        f.scan("A1001", "M", "黑");
        QCOMPARE(f.lines(), 2);
        QCOMPARE(f.number("select count(*) from 销售总表"), Money(0));
        const DataTable t = selectAll(f.shop.temp(), "select * from 销售临时表 order by rowid");
        QCOMPARE(Money::fromVariant(t.value(0, "数量")), Money(2));
        QCOMPARE(Money::fromVariant(t.value(0, "金额合计")), Money(100));
        QCOMPARE(t.value(0, "尺码").toString(), QString("S"));
        QCOMPARE(Money::fromVariant(t.value(1, "数量")), Money(1));
        QCOMPARE(t.value(1, "商品类别").toString(), QString("上衣"));
        QCOMPARE(f.till->Label27->text(), QString("150"));
        // the row numbers of the grid
        QCOMPARE(f.till->DBGridEh1->model()->index(1, 0).data().toString(), QString("2"));
    }

    // A scanned number that is part of a longer one adds the article it names.
    void exactNumberWinsOverLongerOne()
    {
        TillFixture f;
        f.scan("X1");
        QCOMPARE(selectAll(f.shop.temp(), "select * from 销售临时表").value(0, "商品名称").toString(), QString("外套"));
    }

    void searchWhileTyping()
    {
        TillFixture f;
        QTest::keyClicks(f.till->Edit1, "A10");
        QVERIFY(f.till->DBGridEh2->isVisible());
        QCOMPARE(f.till->DBGridEh2->model()->rowCount(), 1);
        // no match: the list stays visible and empty; Enter adds nothing
        QTest::keyClicks(f.till->Edit1, "ZZ");
        QVERIFY(f.till->DBGridEh2->isVisible());
        QCOMPARE(f.till->DBGridEh2->model()->rowCount(), 0);
        QTest::keyClick(f.till->Edit1, Qt::Key_Return);
        QVERIFY(f.script.unexpectedDialogs.isEmpty());
        QCOMPARE(f.lines(), 0);
        // emptied box hides the list; Enter on it lists every article
        for (int i = 0; i < 5; ++i) QTest::keyClick(f.till->Edit1, Qt::Key_Backspace);
        QVERIFY(!f.till->DBGridEh2->isVisible());
        QTest::keyClick(f.till->Edit1, Qt::Key_Return);
        QVERIFY(f.till->DBGridEh2->isVisible());
        QCOMPARE(f.till->DBGridEh2->model()->rowCount(), 8);
        QCOMPARE(f.lines(), 0);
        // Down goes to the list; Enter there adds the row moved to
        QTest::keyClick(f.till->Edit1, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.till->DBGridEh2));
        f.till->DBGridEh2->setCurrentIndex(f.till->DBGridEh2->model()->index(1, 0));
        f.pickNext("M", "白");
        QTest::keyClick(f.till->DBGridEh2, Qt::Key_Return);
        QCOMPARE(selectAll(f.shop.temp(), "select * from 销售临时表").value(0, "商品名称").toString(), QString("长裤"));
    }

    void pickShowsStockOfTheWarehouse()
    {
        TillFixture f;
        QStringList cells;
        f.script.onDialog([&](QDialog* d) {
            auto* g = d->findChild<QTableWidget*>("StringGrid1");
            for (int r = 0; r < g->rowCount(); ++r)
                for (int c = 0; c < g->columnCount(); ++c) cells << g->item(r, c)->text();
        });
        QTest::keyClicks(f.till->Edit1, "A1001");
        QTest::keyClick(f.till->Edit1, Qt::Key_Return);
        QCOMPARE(cells, (QStringList{"", "S", "M", "黑", "5", "", "白", "", ""}));
        QCOMPARE(f.lines(), 0);  // closed without a choice
        QVERIFY(!f.till->DBGridEh2->isVisible());
    }

    // An article whose size rule has no sizes: nothing can be chosen.
    void articleWithoutSizesAddsNothing()
    {
        TillFixture f;
        f.script.onDialog([](QDialog* d) {
            auto* g = d->findChild<QTableWidget*>("StringGrid1");
            QCOMPARE(g->columnCount(), 1);
            const QPoint at = g->visualItemRect(g->item(1, 0)).center();
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
            QVERIFY(d->isVisible());
        });
        QTest::keyClicks(f.till->Edit1, "E5001");
        QTest::keyClick(f.till->Edit1, Qt::Key_Return);
        QCOMPARE(f.lines(), 0);
    }

    void noWarehouseRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("article number") << "A1001";
        QTest::newRow("unit bar code") << "6901234567892";
    }
    void noWarehouseRefused()
    {
        QFETCH(QString, text);
        TillFixture f;
        unitcodes::assign(f.shop.main(), {f.shop.scalar("select id from 商品列表 where 货号='A1001'").toLongLong(), "S", "黑"},
                          "6901234567892");
        AppContext.OperatorBranch = "没有库房的店";
        f.till->hide();
        f.till->show();
        QCOMPARE(f.till->ComboBox2->count(), 0);
        QTest::keyClicks(f.till->Edit1, text);
        QTest::keyClick(f.till->Edit1, Qt::Key_Return);
        QCOMPARE(f.script.texts(), QStringList{"请选择库房名称"});
        QVERIFY(f.script.unexpectedDialogs.isEmpty());
        QCOMPARE(f.lines(), 0);
    }

    void showingEmptiesTicketAndFillsLists()
    {
        TillFixture f;
        QCOMPARE(f.till->ComboBox2->currentText(), QString("一号店仓"));
        QCOMPARE(f.till->ComboBox2->count(), 1);
        QCOMPARE(f.till->ComboBox1->count(), 1);
        QCOMPARE(f.till->ComboBox1->currentText(), QString());
        f.scan("A1001");
        f.till->close();
        QCOMPARE(f.lines(), 0);
        execSql(f.shop.temp(), "insert into 销售临时表 (商品编码,商品名称,数量,金额合计) values (1,'遗留',1,5)");
        f.till->show();
        QCOMPARE(f.lines(), 0);
        QCOMPARE(f.till->Label27->text(), QString("0"));
    }

    void printOptionsLiveInTsyqIni()
    {
        TillFixture f;
        IniFile ini(settings::tsyqIniPath());
        QCOMPARE(ini.readString("销售打印", "类型", "x"), QString("不打印"));
        QCOMPARE(ini.readString("打印预览", "类型", "x"), QString("否"));
        f.till->cb1->click();
        f.till->cb2->click();
        QCOMPARE(ini.readString("销售打印", "类型", "x"), QString("打印"));
        QCOMPARE(ini.readString("打印预览", "类型", "x"), QString("是"));
        f.till->hide();
        f.till->show();
        QVERIFY(f.till->cb1->isChecked());
        QVERIFY(f.till->cb2->isChecked());
    }

    // ---- keys ---------------------------------------------------------------

    void keysOnTheTicket()
    {
        TillFixture f;
        f.scan("A1001");
        f.scan("B2001", "M", "白");
        f.scan("C3001");
        QCOMPARE(f.till->currentLine(), 2);
        QTest::keyClick(f.till->Edit1, Qt::Key_Up);
        QTest::keyClick(f.till->Edit1, Qt::Key_Up);
        QCOMPARE(f.till->currentLine(), 0);
        QTest::keyClick(f.till->Edit1, Qt::Key_Down);
        QCOMPARE(f.till->currentLine(), 1);
        // Delete in the article box removes the current line and recomputes the total
        QTest::keyClicks(f.till->Edit1, "B2");
        QTest::keyClick(f.till->Edit1, Qt::Key_Delete);
        QCOMPARE(f.till->Edit1->text(), QString("B2"));
        QCOMPARE(f.lines(), 2);
        QCOMPARE(f.till->Label27->text(), QString("150"));
        // Space is never typed and, without a drawer, does nothing else
        QTest::keyClick(f.till->Edit1, Qt::Key_Space);
        QCOMPARE(f.till->Edit1->text(), QString("B2"));
        QCOMPARE(f.script.texts(), QStringList());
        // End empties the ticket even from the article box
        QTest::keyClick(f.till->Edit1, Qt::Key_End);
        QCOMPARE(f.lines(), 0);
        QCOMPARE(f.till->Label27->text(), QString("0"));
        // the line keys do nothing on an empty ticket
        for (int key : {Qt::Key_F2, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8}) QTest::keyClick(f.till->Edit1, key);
        QVERIFY(f.script.unexpectedDialogs.isEmpty());
        // Esc does not close the till
        QTest::keyClick(f.till->Edit1, Qt::Key_Escape);
        QVERIFY(f.till->isVisible());
    }

    void drawerFailureIsShown()
    {
        TillFixture f;
        AppContext.DrawerPort = f.shop.file("没有这个目录/钱箱");
        QTest::keyClick(f.till->Edit1, Qt::Key_Space);
        QCOMPARE(f.script.messages.size(), 1);
        QVERIFY(f.script.lastText().startsWith("开钱箱出错！"));
    }

    // ---- line dialogs -------------------------------------------------------

    void singleDiscount_data()
    {
        QTest::addColumn<QString>("typedBox");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");  // Edit1, Edit2, Edit3 after Enter
        QTest::addColumn<QString>("finish");     // button or key that ends the dialog
        QTest::addColumn<QStringList>("line");   // 数量, 售价, 打折%, 金额合计
        QTest::newRow("rate 80") << "Edit1" << "80" << QStringList{"80", "80", "320"} << "Button1"
                                 << QStringList{"2", "160", "80", "320"};
        QTest::newRow("discount money 50") << "Edit2" << "50" << QStringList{"87.5", "50", "350"} << "Button1"
                                           << QStringList{"2", "175", "87.5", "350"};
        QTest::newRow("cancel gives the list price back") << "Edit1" << "70" << QStringList{"70", "120", "280"}
                                                          << "Button2" << QStringList{"2", "200", "100", "400"};
        QTest::newRow("Esc gives the list price back") << "Edit1" << "70" << QStringList{"70", "120", "280"}
                                                       << "Esc" << QStringList{"2", "200", "100", "400"};
        QTest::newRow("Enter in the amount box confirms") << "Edit1" << "95" << QStringList{"95", "20", "380"}
                                                          << "Edit3" << QStringList{"2", "190", "95", "380"};
    }
    // A line of 单价 200 and 数量 2 (bought with a 90 % discount), then F6.
    void singleDiscount()
    {
        QFETCH(QString, typedBox);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QFETCH(QString, finish);
        QFETCH(QStringList, line);
        TillFixture f;
        f.scan("X1");
        f.script.onDialog([](QDialog* d) { TillFixture::type(box(d, "Edit2"), "2"); QTest::keyClick(box(d, "Edit2"), Qt::Key_Return); });
        QTest::keyClick(f.till->Edit1, Qt::Key_F8);
        f.script.onDialog([](QDialog* d) { TillFixture::type(box(d, "Edit1"), "90"); button(d, "Button1")->click(); });
        QTest::keyClick(f.till->Edit1, Qt::Key_F6);
        QCOMPARE(f.currentLine(), (QStringList{"2", "180", "90", "360"}));

        QStringList seen;
        f.script.onDialog([&](QDialog* d) {
            QLineEdit* b = box(d, qPrintable(typedBox));
            TillFixture::type(b, typed);
            QTest::keyClick(b, Qt::Key_Return);
            seen << box(d, "Edit1")->text() << box(d, "Edit2")->text() << box(d, "Edit3")->text();
            if (finish == "Esc") QTest::keyClick(box(d, "Edit2"), Qt::Key_Escape);
            else if (finish == "Edit3") QTest::keyClick(box(d, "Edit3"), Qt::Key_Return);
            else button(d, qPrintable(finish))->click();
        });
        QTest::keyClick(f.till->DBGridEh1, Qt::Key_Slash, Qt::KeypadModifier);
        QCOMPARE(seen, shown);
        QCOMPARE(f.currentLine(), line);
        QCOMPARE(f.till->Label27->text(), line[3]);
    }

    void singleDiscountErrors()
    {
        TillFixture f;
        f.scan("X1");
        QStringList texts;
        f.script.onDialog([&](QDialog* d) {
            auto* dlg = static_cast<till::TFdazhe*>(d);
            dlg->amount = Money(0);  // a line of 单价 0
            TillFixture::type(dlg->Edit2, "5");
            QTest::keyClick(dlg->Edit2, Qt::Key_Return);  // division by zero
            texts << dlg->Edit1->text() << dlg->Edit3->text();
            TillFixture::type(dlg->Edit1, "八十");
            dlg->Button1->click();
            QVERIFY(dlg->isVisible());
        });
        QTest::keyClick(f.till->Edit1, Qt::Key_F6);
        QCOMPARE(texts, (QStringList{"", ""}));
        QCOMPARE(f.script.messages.size(), 2);
        QVERIFY(f.script.texts()[1].contains("八十"));
    }

    void quantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("leave");  // how the dialog ends after the refusal
        QTest::newRow("zero, then cancel") << "0" << "退货数量不能小于等于0" << "Button2";
        QTest::newRow("negative, then Esc") << "-1" << "退货数量不能小于等于0" << "Esc";
        QTest::newRow("no number") << "abc" << "abc" << "Button2";
    }
    // A refused quantity keeps the dialog open and never reaches the line.
    void quantity()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, leave);
        TillFixture f;
        f.scan("A1001");
        f.script.onDialog([&](QDialog* d) {
            TillFixture::type(box(d, "Edit2"), typed);
            QTest::keyClick(box(d, "Edit2"), Qt::Key_Return);
            QVERIFY(d->isVisible());
            if (leave == "Esc") QTest::keyClick(box(d, "Edit2"), Qt::Key_Escape);
            else button(d, "Button2")->click();
        });
        QTest::keyClick(f.till->Edit1, Qt::Key_Asterisk, Qt::KeypadModifier);
        QCOMPARE(f.script.messages.size(), 1);
        QVERIFY2(f.script.lastText().contains(message), qPrintable(f.script.lastText()));
        QCOMPARE(f.currentLine(), (QStringList{"1", "50", "100", "50"}));

        f.script.onDialog([](QDialog* d) { TillFixture::type(box(d, "Edit2"), "3"); button(d, "Button1")->click(); });
        QTest::keyClick(f.till->Edit1, Qt::Key_F8);
        QCOMPARE(f.currentLine(), (QStringList{"3", "50", "100", "150"}));
    }

    // F2 sets the selling price and keeps the rate.
    void unitPrice()
    {
        TillFixture f;
        f.scan("C3001");
        f.script.onDialog([](QDialog* d) { TillFixture::type(box(d, "Edit1"), "95"); button(d, "Button1")->click(); });
        QTest::keyClick(f.till->Edit1, Qt::Key_F6);
        QString name, offered;
        f.script.onDialog([&](QDialog* d) {
            auto* dlg = static_cast<till::Tfdanjia*>(d);
            name = dlg->Label2->text();
            offered = dlg->Edit1->text();
            QTest::keyClick(dlg->Edit1, Qt::Key_Escape);  // Esc does not leave
            QVERIFY(dlg->isVisible());
            TillFixture::type(dlg->Edit1, "90");
            QTest::keyClick(dlg->Edit1, Qt::Key_Return);
        });
        QTest::keyClick(f.till->Edit1, Qt::Key_F2);
        QCOMPARE(name, QString("连衣裙"));
        QCOMPARE(offered, QString("95"));
        QCOMPARE(f.currentLine(), (QStringList{"1", "90", "95", "90"}));
        f.script.onDialog([](QDialog* d) { TillFixture::type(box(d, "Edit1"), "9O"); button(d, "Button2")->click(); });
        QTest::keyClick(f.till->Edit1, Qt::Key_F2);
        QCOMPARE(f.currentLine(), (QStringList{"1", "90", "95", "90"}));
    }

    void batchDiscount()
    {
        TillFixture f;
        f.scan("A1001");
        f.scan("C3001");
        const auto batch = [&f](const QString& typed, const char* finish) {
            QString offered;
            f.script.onDialog([&offered, typed, finish](QDialog* d) {
                offered = box(d, "Edit2")->text();
                if (!typed.isNull()) TillFixture::type(box(d, "Edit2"), typed);
                button(d, finish)->click();
                if (d->isVisible()) QTest::keyClick(box(d, "Edit2"), Qt::Key_Escape);  // refused: leave it
            });
            QTest::keyClick(f.till->Edit1, Qt::Key_F7);
            return offered;
        };
        QCOMPARE(batch("80", "Button1"), QString("100"));
        QCOMPARE(f.till->Label27->text(), QString("120"));
        QCOMPARE(f.till->currentLine(), 1);
        QCOMPARE(batch(QString(), "Button2"), QString("80"));
        QCOMPARE(f.till->Label27->text(), QString("120"));
        // after 取消 the box offers "0"; a text that is no number changes nothing
        QCOMPARE(batch("七折", "Button1"), QString("0"));
        QCOMPARE(f.script.messages.size(), 1);
        QCOMPARE(f.till->Label27->text(), QString("120"));
        QCOMPARE(batch("100", "Button1"), QString("七折"));
        QCOMPARE(f.till->Label27->text(), QString("150"));
    }

    // ---- members ------------------------------------------------------------

    void memberDiscount()
    {
        TillFixture f;
        f.scan("A1001");
        f.scan("C3001");
        f.chooseMember("138", "8001");  // found by phone
        QCOMPARE((QStringList{f.till->Edit3->text(), f.till->Edit4->text(), f.till->Edit5->text(),
                              f.till->Edit6->text(), f.till->Edit7->text()}),
                 (QStringList{"8001", "张三", "0", "金卡", "50"}));
        QCOMPARE(f.currentLine(), (QStringList{"1", "90", "90", "90"}));
        QCOMPARE(f.till->Label27->text(), QString("135"));
        // a line added later starts at the list price
        f.scan("B2001", "M", "白");
        QCOMPARE(f.currentLine(), (QStringList{"1", "30", "100", "30"}));
        // a second search cancelled: the member is gone, the discounts stay
        f.script.onDialog([](QDialog* d) { button(d, "Button2")->click(); });
        QTest::keyClick(f.till->Edit1, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(f.till->Edit3->text(), QString());
        QCOMPARE(f.till->Edit7->text(), QString());
        QCOMPARE(f.till->Label27->text(), QString("165"));
    }

    void memberNotFound()
    {
        TillFixture f;
        f.script.onDialog([](QDialog* d) {
            TillFixture::type(box(d, "Edit1"), "没有此人");
            QTest::keyClick(box(d, "Edit1"), Qt::Key_Return);
            QVERIFY(d->isVisible());
            QTest::keyClick(box(d, "Edit1"), Qt::Key_Escape);
        });
        QTest::keyClick(f.till->Edit1, Qt::Key_F10);
        QCOMPARE(f.script.texts(), QStringList{"没有找到该会员"});
        QCOMPARE(f.till->Edit3->text(), QString());
    }

    void cardCheck_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("cardAfter");
        QTest::addColumn<QString>("nameAfter");
        QTest::newRow("one member") << "900" << "" << "9001" << "赵六";
        QTest::newRow("part of two cards") << "A" << "没有相似的会员卡号数为：2个" << "A" << "";
        QTest::newRow("a card that is part of a longer one") << "A1" << "" << "A1" << "李四";
        QTest::newRow("no member") << "77" << "没有找到相似的会员卡号" << "77" << "";
    }
    void cardCheck()
    {
        QFETCH(QString, card);
        QFETCH(QString, message);
        QFETCH(QString, cardAfter);
        QFETCH(QString, nameAfter);
        TillFixture f;
        f.till->Edit3->setText(card);
        QTest::keyClick(f.till->Edit3, Qt::Key_Return);
        QCOMPARE(f.script.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(f.till->Edit3->text(), cardAfter);
        QCOMPARE(f.till->Edit4->text(), nameAfter);
    }

    // ---- payment dialog -----------------------------------------------------

    void payment_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("tabKey");
        QTest::addColumn<QStringList>("typed");  // Edit13 (cash tab) or Edit16, Edit17, Edit18, Editxyk
        QTest::addColumn<int>("finishKey");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("change");  // Edit14 on the cash tab, Label1 on the split tab
        QTest::newRow("cash with change") << "88" << "" << int(Qt::Key_F1) << QStringList{"100"} << int(Qt::Key_Return)
                                          << true << "" << "12";
        QTest::newRow("cash too little is accepted") << "88" << "" << int(Qt::Key_F1) << QStringList{"50"}
                                                     << int(Qt::Key_Return) << true << "" << "-38";
        QTest::newRow("cash that is no number") << "88" << "" << int(Qt::Key_F1) << QStringList{"一百"}
                                                << int(Qt::Key_Return) << false << "“一百”不是数字" << "0";
        QTest::newRow("cash box empty") << "88" << "" << int(Qt::Key_F1) << QStringList{""} << int(Qt::Key_Return)
                                        << false << "请在“收取：”框中输入数字" << "0";
        QTest::newRow("split covers") << "88" << "" << int(Qt::Key_F3) << QStringList{"50", "20", "0", "18"}
                                      << int(Qt::Key_Return) << true << "" << "找 零 ：0元";
        QTest::newRow("split short") << "88" << "" << int(Qt::Key_F3) << QStringList{"50", "0", "0", "0"}
                                     << int(Qt::Key_Return) << false << "联合结账总金额小于应付金额"
                                     << "找 零 ：-38元";
        QTest::newRow("stored value above balance")
            << "30" << "B20" << int(Qt::Key_F3) << QStringList{"0", "0", "30", "0"} << int(Qt::Key_Return) << false
            << "该会员卡账户余额为：20，不能使用储值消费" << "找 零 ：0元";
        QTest::newRow("stored value without member")
            << "10" << "" << int(Qt::Key_F3) << QStringList{"0", "0", "10", "0"} << int(Qt::Key_Return) << false
            << "该会员卡账户余额为：0，不能使用储值消费" << "找 零 ：0元";
        QTest::newRow("stored value within balance")
            << "30" << "B20" << int(Qt::Key_F3) << QStringList{"10", "0", "20", "0"} << int(Qt::Key_Return) << true
            << "" << "找 零 ：0元";
        QTest::newRow("letters dropped from split boxes")
            << "88" << "" << int(Qt::Key_F3) << QStringList{"9x0", "-", "", "a"} << int(Qt::Key_Return) << true << ""
            << "找 零 ：2元";
        QTest::newRow("two decimal points") << "88" << "" << int(Qt::Key_F3) << QStringList{"1.2.3", "0", "0", "100"}
                                            << int(Qt::Key_Return) << false << "1.2.3" << "找 零 ：-86.8元";
        QTest::newRow("Esc") << "88" << "" << int(Qt::Key_F3) << QStringList{"100", "0", "0", "0"}
                             << int(Qt::Key_Escape) << false << "" << "找 零 ：12元";
    }
    void payment()
    {
        QFETCH(QString, due);
        QFETCH(QString, card);
        QFETCH(int, tabKey);
        QFETCH(QStringList, typed);
        QFETCH(int, finishKey);
        QFETCH(bool, confirmed);
        QFETCH(QString, message);
        QFETCH(QString, change);
        Shop shop;
        seedShop(shop.main());
        ui::Script script;
        till::TFshoukuan_tishi d;
        d.amountDue = Money::parse(due);
        d.cardNumber = card;
        d.Label1->setText("找 零 ：" + due + "元");
        d.show();
        QCOMPARE(d.Edit13->text(), due);
        QTest::keyClick(d.Edit13, Qt::Key(tabKey));
        QLineEdit* shownChange = d.Edit14;
        if (tabKey == Qt::Key_F1) {
            TillFixture::type(d.Edit13, typed[0]);
        } else {
            QCOMPARE(d.PageControl2->currentIndex(), 2);
            const QList<QLineEdit*> boxes{d.Edit16, d.Edit17, d.Edit18, d.Editxyk};
            for (int i = 0; i < boxes.size(); ++i) TillFixture::type(boxes[i], typed[i]);
            shownChange = nullptr;
        }
        QTest::keyClick(d.Edit13, Qt::Key(finishKey));
        QCOMPARE(d.confirmed, confirmed);
        QCOMPARE(d.isVisible(), !confirmed && finishKey != Qt::Key_Escape);
        if (message.isEmpty()) QCOMPARE(script.texts(), QStringList());
        else QVERIFY2(script.lastText().contains(message), qPrintable(script.lastText()));
        QCOMPARE(shownChange ? shownChange->text() : d.Label1->text(), change);
    }

    void paymentDialogKeys()
    {
        Shop shop;
        ui::Script script;
        till::TFshoukuan_tishi d;
        d.amountDue = Money(10);
        d.show();
        for (auto [key, tab] : {std::pair{Qt::Key_F2, 1}, {Qt::Key_F3, 2}, {Qt::Key_F1, 0}}) {
            QTest::keyClick(d.Edit13, key);
            QCOMPARE(d.PageControl2->currentIndex(), tab);
        }
        QTest::keyClick(d.Edit13, Qt::Key_F2);
        d.Button1->click();
        QVERIFY(d.confirmed);
        QCOMPARE(d.payment().way, till::WayOfPayment::SignedBill);
        QCOMPARE(d.Edit13->text() + d.Edit14->text(), QString("00"));
        // shown again: a fresh start on the cash tab
        d.show();
        QVERIFY(!d.confirmed);
        QCOMPARE(d.PageControl2->currentIndex(), 0);
        QCOMPARE(d.Edit13->text(), QString("10"));
    }

    // ---- what the customer is charged --------------------------------------

    void discountAsMoney_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("receivable");  // 应收金额 as shown
        QTest::addColumn<QString>("rate");
        QTest::newRow("divides evenly") << "200" << "2" << "50" << "350" << "87.5";
        QTest::newRow("three at 99, 10 off") << "99" << "3" << "10" << "287" << "96.633";
        QTest::newRow("one at 99, 10 off") << "99" << "1" << "10" << "89" << "89.899";
        QTest::newRow("59.9, 9.9 off") << "59.9" << "1" << "9.9" << "50" << "83.4725";
        QTest::newRow("three at 33.33, a cent off") << "33.33" << "3" << "0.01" << "99.98" << "99.99";
        QTest::newRow("seven at 12.35, 1.1 off") << "12.35" << "7" << "1.1" << "85.35" << "98.7276";
    }
    // F6 with a discount in money: the line, the total and the posted sale
    // all charge exactly the 应收金额 the dialog showed.
    void discountAsMoney()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, discount);
        QFETCH(QString, receivable);
        QFETCH(QString, rate);
        TillFixture f;
        execSql(f.shop.main(), "insert into 商品列表 (货号,商品名称,商品类别,尺码规则,颜色组,零售价格,数量) "
                               "values ('P1','样品','上衣','R','G'," + price + ",0)");
        f.scan("P1");
        f.script.onDialog([&](QDialog* d) { TillFixture::type(box(d, "Edit2"), quantity); button(d, "Button1")->click(); });
        QTest::keyClick(f.till->Edit1, Qt::Key_F8);
        QString shown, shownRate;
        f.script.onDialog([&](QDialog* d) {
            TillFixture::type(box(d, "Edit2"), discount);
            QTest::keyClick(box(d, "Edit2"), Qt::Key_Return);
            shown = box(d, "Edit3")->text();
            shownRate = box(d, "Edit1")->text();
            QTest::keyClick(box(d, "Edit3"), Qt::Key_Return);
        });
        QTest::keyClick(f.till->Edit1, Qt::Key_F6);
        QCOMPARE(shown, receivable);
        QCOMPARE(shownRate, rate);
        QCOMPARE(f.currentLine()[3], receivable);
        QCOMPARE(f.till->Label27->text(), receivable);
        f.payCash();
        QCOMPARE(f.script.texts(), QStringList());
        QCOMPARE(f.number("select 金额合计 from 销售明细表"), Money::parse(receivable));
        QCOMPARE(f.number("select 折后金额 from 销售总表"), Money::parse(receivable));
        QCOMPARE(f.number("select 现金收入 from 销售总表"), Money::parse(receivable));
    }

    void memberTypeWithoutRate_data()
    {
        QTest::addColumn<QString>("typeRow");  // the member's type as stored, if at all
        QTest::newRow("type without a rate") << "insert into 客户类型 (客户类型) values ('散客')";
        QTest::newRow("type gone") << "";
        QTest::newRow("type with rate 0") << "insert into 客户类型 (客户类型,折扣率) values ('散客',0)";
    }
    // A member whose type gives no rate leaves the lines (and a discount
    // given by hand) as they are.
    void memberTypeWithoutRate()
    {
        QFETCH(QString, typeRow);
        TillFixture f;
        if (!typeRow.isEmpty()) execSql(f.shop.main(), typeRow);
        execSql(f.shop.main(), "insert into 零售会员 (手工编码,客户姓名,客户类型,积分,帐户余额) values ('7001','孙八','散客',0,0)");
        f.scan("C3001");
        f.script.onDialog([](QDialog* d) { TillFixture::type(box(d, "Edit1"), "80"); button(d, "Button1")->click(); });
        QTest::keyClick(f.till->Edit1, Qt::Key_F6);
        f.chooseMember("孙八", "7001");
        QCOMPARE(f.till->Edit3->text(), QString("7001"));
        QCOMPARE(f.currentLine(), (QStringList{"1", "80", "80", "80"}));
        QCOMPARE(f.till->Label27->text(), QString("80"));
    }

    void displayFollowsEachLine_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("batch discount") << "F7";
        QTest::newRow("member discount") << "member";
    }
    // A discount of every line shows the running total after each line.
    void displayFollowsEachLine()
    {
        QFETCH(QString, how);
        TillFixture f;
        f.scan("A1001");
        f.scan("C3001");
        QStringList shown;
        f.till->display = [&shown](const QString& total) { shown << total; };
        if (how == "F7") {
            f.script.onDialog([](QDialog* d) { TillFixture::type(box(d, "Edit2"), "90"); button(d, "Button1")->click(); });
            QTest::keyClick(f.till->Edit1, Qt::Key_F7);
        } else {
            f.chooseMember("8001", "8001");  // 金卡: 9 折
        }
        QCOMPARE(shown, (QStringList{"145", "135"}));
        QCOMPARE(f.till->Label27->text(), QString("135"));
    }

    // A bar code scanned into the quantity box: the number is refused in
    // plain words, the dialog stays open and the line keeps its quantity.
    void quantityTooLarge()
    {
        try {
            (void)(Money::fromRaw(std::numeric_limits<qint64>::max()) * Money(2));
            QSKIP("Money does not refuse an overflow yet");
        } catch (const MoneyError&) {
        }
        TillFixture f;
        f.scan("X1");
        // a scanned bar code: the amount cannot be held; a typed number that
        // cannot be held itself
        f.script.onDialog([](QDialog* d) {
            for (const char* typed : {"6901234567892", "999999999999999"}) {
                TillFixture::type(box(d, "Edit2"), typed);
                QTest::keyClick(box(d, "Edit2"), Qt::Key_Return);
                QVERIFY(d->isVisible());
            }
            button(d, "Button2")->click();
        });
        QTest::keyClick(f.till->Edit1, Qt::Key_F8);
        QCOMPARE(f.script.messages.size(), 2);
        QVERIFY2(f.script.texts()[0].contains("6901234567892") && f.script.texts()[0].contains("太大"),
                 qPrintable(f.script.texts()[0]));
        QVERIFY2(f.script.texts()[1].contains("999999999999999") && f.script.texts()[1].contains("太大"),
                 qPrintable(f.script.texts()[1]));
        QCOMPARE(f.currentLine(), (QStringList{"1", "200", "100", "200"}));
        QCOMPARE(f.till->Label27->text(), QString("200"));
    }

    // ---- keyboard and names -------------------------------------------------

    // The size and colour pick by keys: arrows move, Enter chooses.
    void pickByKeys()
    {
        TillFixture f;
        f.script.onDialog([](QDialog* d) {
            auto* g = d->findChild<QTableWidget*>("StringGrid1");
            QTest::keyClick(g, Qt::Key_Down);
            QTest::keyClick(g, Qt::Key_Right);
            QTest::keyClick(g, Qt::Key_Return);
        });
        QTest::keyClicks(f.till->Edit1, "A1001");
        QTest::keyClick(f.till->Edit1, Qt::Key_Return);
        const DataTable t = selectAll(f.shop.temp(), "select * from 销售临时表");
        QCOMPARE(t.size(), 1);
        QCOMPARE(t.value(0, "尺码").toString() + t.value(0, "颜色").toString(), QString("M白"));
    }

    // The form's keys work in every control of the till, one added later too.
    void formKeysEverywhere()
    {
        TillFixture f;
        auto* later = new QLineEdit(f.till.get());
        later->show();
        QList<QWidget*> controls{f.till->Edit3, f.till->Edit7, f.till->ComboBox2, f.till->cb1, f.till->cb2,
                                 f.till->Button3, f.till->DBGridEh1, later};
        for (QWidget* w : controls) {
            f.till->Edit1->setFocus();
            QTest::keyClick(w, Qt::Key_F4);
            QVERIFY2(f.till->ComboBox1->hasFocus(), qPrintable(w->objectName()));
        }
        // and the space bar never types a blank
        QTest::keyClick(later, Qt::Key_Space);
        QCOMPARE(later->text(), QString());
    }

    // Every box of the till and of its dialogs is named after its label, and
    // no two boxes of one window share a name.
    void boxesNamedByTheirLabels()
    {
        TillFixture f;
        QList<QWidget*> windows{f.till.get()};
        for (QDialog* d : f.till->findChildren<QDialog*>()) windows << d;
        QStringList tillNames;
        for (QWidget* w : windows) {
            QStringList names;
            for (QWidget* b : w->findChildren<QWidget*>()) {
                if (!qobject_cast<QLineEdit*>(b) && !qobject_cast<QComboBox*>(b)) continue;
                if (b->window() != w || qobject_cast<QComboBox*>(b->parentWidget())) continue;
                QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(w->objectName() + "." + b->objectName()));
                QVERIFY2(!names.contains(b->accessibleName()), qPrintable(w->objectName() + ": " + b->accessibleName()));
                names << b->accessibleName();
            }
            if (w == f.till.get()) tillNames = names;
        }
        QVERIFY(tillNames.contains("商品货号"));
        QVERIFY(tillNames.contains("会员卡"));
        QCOMPARE(f.till->FShoukuan_tishi->Edit16->accessibleName(), QString("现金"));
    }

    // At 1366 x 768 every column of the ticket shows, and the search list
    // shows the price.
    void columnsFitTheScreen()
    {
        TillFixture f;
        f.till->setWindowState(Qt::WindowNoState);
        f.till->resize(1366, 768);
        QCoreApplication::processEvents();
        f.scan("A1001");
        const auto fits = [](QTableView* g, int column) {
            const int right = g->horizontalHeader()->sectionViewportPosition(column) + g->columnWidth(column);
            return g->columnWidth(column) > 20 && right <= g->viewport()->width();
        };
        for (int c = 0; c < f.till->DBGridEh1->model()->columnCount(); ++c)
            QVERIFY2(fits(f.till->DBGridEh1, c), qPrintable(QString::number(c)));
        QTest::keyClicks(f.till->Edit1, "A10");
        QVERIFY(f.till->DBGridEh2->isVisible());
        QCoreApplication::processEvents();
        auto* m = f.till->DBGridEh2->model();
        int price = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == "零售价格") price = c;
        QVERIFY(fits(f.till->DBGridEh2, price));
        QCOMPARE(m->index(0, price).data().toString(), QString("50"));
    }

    // Typing while the articles cannot be read shows the error once.
    void failingSearchShownOnce()
    {
        TillFixture f;
        Db& db = f.shop.main();
        db.execRaw("alter table 商品列表 rename to 商品列表_旧");
        QTest::keyClicks(f.till->Edit1, "A10");
        QCOMPARE(f.script.messages.size(), 1);
        db.execRaw("alter table 商品列表_旧 rename to 商品列表");
        QTest::keyClicks(f.till->Edit1, "0");
        QCOMPARE(f.till->DBGridEh2->model()->rowCount(), 1);
        db.execRaw("alter table 商品列表 rename to 商品列表_旧");
        QTest::keyClicks(f.till->Edit1, "1");
        QCOMPARE(f.script.messages.size(), 2);
    }

    // A long result comes a page at a time as the list scrolls: every match
    // once, in article order, none missed at the page borders.
    void searchReadsPageByPage()
    {
        TillFixture f;
        Db& db = f.shop.main();
        {
            Transaction tx(db);
            Query q(db);
            q.setSql("insert into 商品列表 (货号,商品名称,商品类别,尺码规则,颜色组,零售价格,数量) "
                     "values (:货号,'批量','上衣','R','G',10,0)");
            for (int i = 0; i < 250; ++i) {
                q.bind("货号", QString("P7%1").arg(i, 3, 10, QLatin1Char('0')));
                q.exec();
            }
            tx.commit();
        }
        QTest::keyClicks(f.till->Edit1, "P7");
        QAbstractItemModel* m = f.till->DBGridEh2->model();
        QCOMPARE(m->rowCount(), 100);
        while (m->canFetchMore({})) m->fetchMore({});
        QCOMPARE(m->rowCount(), 250);
        for (int r = 0; r < 250; ++r)
            QCOMPARE(m->data(m->index(r, 2)).toString(), QString("P7%1").arg(r, 3, 10, QLatin1Char('0')));
        QVERIFY(f.script.messages.isEmpty());
    }

    // Searches ignore the case of letters on both engines.
    void searchIgnoresCase()
    {
        TillFixture f;
        QTest::keyClicks(f.till->Edit1, "a100");
        QCOMPARE(f.till->DBGridEh2->model()->rowCount(), 1);
    }
};

QTEST_MAIN(TestTill)
#include "test_till.moc"
