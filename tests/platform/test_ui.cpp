// The message and dialog service under a test script.
#include <QtTest>
#include <QDialog>
#include <QPushButton>
#include <ui.h>
#include <db.h>

using namespace sd;

class TestUi : public QObject {
    Q_OBJECT
private slots:
    void recordsAndAnswers()
    {
        ui::Script s;
        ui::setApplicationTitle("标题");
        ui::showMessage("你好");
        s.answer(ui::Answer::Cancel);
        QVERIFY(!ui::confirm("确实要删除吗？", "程序"));
        QVERIFY(ui::confirm("确实要删除吗？", "程序"));  // unqueued: OK
        QCOMPARE(s.messages.size(), 3);
        QCOMPARE(s.messages[0].caption, QString("标题"));
        QCOMPARE(s.messages[1].buttons, ui::Buttons::OkCancel);
        QCOMPARE(s.messages[1].caption, QString("程序"));
    }

    void drivesModalDialogs()
    {
        ui::Script s;
        QDialog outer;
        auto* ok = new QPushButton("确定", &outer);
        QObject::connect(ok, &QPushButton::clicked, &outer, [&] {
            QDialog inner;
            s.onDialog([](QDialog* d) { d->accept(); });
            QCOMPARE(ui::execModal(&inner), int(QDialog::Accepted));
            outer.accept();
        });
        s.onDialog([&](QDialog* d) {
            QVERIFY(d->isVisible());
            ok->click();
        });
        QCOMPARE(ui::execModal(&outer), int(QDialog::Accepted));
        QDialog nobody;
        QCOMPARE(ui::execModal(&nobody), int(QDialog::Rejected));
        QCOMPARE(s.unexpectedDialogs, QStringList{"QDialog"});
    }

    void guardedShowsTheError()
    {
        ui::Script s;
        QVERIFY(!ui::guarded([] { throw DbError("数据库说不"); }));
        QCOMPARE(s.lastText(), QString("数据库说不"));
        QCOMPARE(s.messages.last().kind, ui::Kind::Error);
    }
};

QTEST_MAIN(TestUi)
#include "test_ui.moc"
