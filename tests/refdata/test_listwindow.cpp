// The list-and-dialog component on both engines: a list over a table without
// a key column (member types: a name and a rate), its dialog editing the
// list's current row in place, and rows that only their position tells apart.
#include "listdriver.h"

#include <QAbstractItemView>
#include <appcontext.h>
#include <testsupport.h>

using namespace sd;
using namespace sd::test;

class TypeDialog : public RecordDialog {
    Q_OBJECT
public:
    TypeDialog(DataSet& ds, QWidget* parent) : RecordDialog(ds, QStringLiteral("客户类型编辑"), parent)
    {
        name = addEdit(QStringLiteral("客户类型"), QStringLiteral("DBEdit1"), QStringLiteral("客户类型"));
        rate = addEdit(QStringLiteral("折扣率"), QStringLiteral("DBEdit2"), QStringLiteral("折扣率"));
    }
    void enterConfirms() { confirmOnEnter(name); }
    DBEdit* name;
    DBEdit* rate;
    bool refuse = false;
    int shown = 0;

protected:
    bool checkRecord() override
    {
        if (refuse) ui::showMessage(QStringLiteral("不能保存"), this);
        return !refuse;
    }
    void FormShow() override { ++shown; }
};

namespace {

const QString kTypes = QStringLiteral("select 客户类型, 折扣率 from 客户类型");

struct Fixture {
    explicit Fixture(const std::function<void(ListSpec&)>& tweak = {})
    {
        AppContext.ProgramTitle = QStringLiteral("测试标题");
        ListSpec spec;
        spec.sql = QStringLiteral("select * from 客户类型");
        spec.columns = {QStringLiteral("客户类型"), QStringLiteral("折扣率")};
        spec.buttons = {QStringLiteral("Button1"), QStringLiteral("Button2"), QStringLiteral("Button3"),
                        QStringLiteral("Button4")};
        spec.database = [this]() -> Db& { return shop.main(); };
        spec.confirmCaption = [] { return AppContext.ProgramTitle; };
        if (tweak) tweak(spec);
        window = std::make_unique<ListWindow>(QStringLiteral("客户类型"));
        dialog = window->addPageWithDialog<TypeDialog>(spec);
        page = window->page();
    }
    void seed(const QStringList& rows)
    {
        for (const QString& r : rows) {
            const QStringList c = r.split(u'|');
            execSql(shop.main(), QStringLiteral("insert into 客户类型 (客户类型, 折扣率) values (:n, :r)"),
                    {{QStringLiteral("n"), c[0]}, {QStringLiteral("r"), c[1]}});
        }
    }
    void show()
    {
        window->hide();
        window->show();
    }
    QStringList table() { return rowsOf(shop.main(), kTypes); }
    QStringList names() { return gridTexts(page->grid()); }
    void choose(int row) { page->grid()->setCurrentIndex(page->grid()->model()->index(row, 0)); }
    // Opens a cell's editor in the grid and types into it; null when none opens.
    QLineEdit* editCell(int row, int column, const QString& text)
    {
        DBGrid* grid = page->grid();
        const QModelIndex cell = grid->model()->index(row, column);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        if (editor) editor->setText(text);
        return editor;
    }

    Shop shop;
    std::unique_ptr<ListWindow> window;
    ListPage* page;
    TypeDialog* dialog;
    ui::Script script;
};

}  // namespace

class TestListWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    void showingLoadsTheTableAgain()
    {
        Fixture f;
        f.seed({"普通|10", "金卡|9"});
        f.show();
        QCOMPARE(f.names(), (QStringList{"普通", "金卡"}));
        QCOMPARE(gridTexts(f.page->grid(), 1), (QStringList{"10", "9"}));
        auto other = f.shop.openAnotherMain();
        execSql(*other, "insert into 客户类型 (客户类型, 折扣率) values ('银卡', 9.5)");
        QCOMPARE(f.names().size(), 2);
        f.show();
        QCOMPARE(f.names(), (QStringList{"普通", "金卡", "银卡"}));
        QCOMPARE(gridTexts(f.page->grid(), 1).last(), QString("9.5"));
    }

    void newRowIsWrittenOnConfirm()
    {
        Fixture f;
        f.seed({"普通|10"});
        f.show();
        withDialog<TypeDialog>(f.script, f.page->addButton(), [&](TypeDialog* d) {
            QCOMPARE(d->dataSet().state(), DataSet::State::Insert);
            QCOMPARE(f.names(), (QStringList{"普通", ""}));  // the new row is in the list while it is edited
            QVERIFY(d->name->text().isEmpty());
            type(d->name, "白金卡");
            type(d->rate, "8.5");
            d->Button1->click();
            QVERIFY(!d->isVisible());
            QCOMPARE(d->result(), int(QDialog::Accepted));
        });
        QCOMPARE(f.table(), sorted({"普通|10", "白金卡|8.5"}));
        QCOMPARE(f.names(), (QStringList{"普通", "白金卡"}));
        QCOMPARE(f.page->dataSet().currentRow(), 1);
        QCOMPARE(f.page->dataSet().state(), DataSet::State::Browse);
        QCOMPARE(f.dialog->shown, 1);
        QVERIFY(f.script.messages.isEmpty());
    }

    void editChangesOnlyTheCurrentRow()
    {
        Fixture f;
        f.seed({"普通|10", "金卡|9", "银卡|9.5"});
        f.show();
        f.choose(1);
        withDialog<TypeDialog>(f.script, f.page->editButton(), [&](TypeDialog* d) {
            QCOMPARE(d->dataSet().state(), DataSet::State::Edit);
            QCOMPARE(d->name->text(), QString("金卡"));
            QCOMPARE(d->rate->text(), QString("9"));
            type(d->rate, "8.8");
            QCOMPARE(gridTexts(f.page->grid(), 1)[1], QString("8.8"));  // edited in place
            d->Button1->click();
        });
        QCOMPARE(f.table(), sorted({"普通|10", "金卡|8.8", "银卡|9.5"}));
    }

    // However the dialog is left without 确定, nothing is written and the list
    // shows what it showed before.
    void leavingTheDialogDropsItsChanges_data()
    {
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<QString>("how");
        for (bool isNew : {true, false})
            for (const char* how : {"取消", "close box", "Esc"})
                QTest::addRow("%s row, %s", isNew ? "new" : "edited", how) << isNew << QString(how);
    }
    void leavingTheDialogDropsItsChanges()
    {
        QFETCH(bool, newRow);
        QFETCH(QString, how);
        Fixture f;
        f.seed({"普通|10", "金卡|9"});
        f.show();
        f.choose(1);
        QPushButton* open = newRow ? f.page->addButton() : f.page->editButton();
        withDialog<TypeDialog>(f.script, open, [&](TypeDialog* d) {
            type(d->name, "改过");
            type(d->rate, "7");
            if (how == "取消") d->Button2->click();
            else if (how == "close box") d->close();
            else QTest::keyClick(d, Qt::Key_Escape);
            QVERIFY(!d->isVisible());
            QCOMPARE(d->result(), int(QDialog::Rejected));
        });
        QCOMPARE(f.table(), sorted({"普通|10", "金卡|9"}));
        QCOMPARE(f.names(), (QStringList{"普通", "金卡"}));
        QCOMPARE(gridTexts(f.page->grid(), 1), (QStringList{"10", "9"}));
        QCOMPARE(f.page->dataSet().state(), DataSet::State::Browse);
        // the list still works afterwards
        withDialog<TypeDialog>(f.script, f.page->addButton(), [&](TypeDialog* d) {
            type(d->name, "新的");
            d->Button1->click();
        });
        QCOMPARE(f.table(), sorted({"普通|10", "新的|∅", "金卡|9"}));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("OK deletes the current row") << true << QStringList{"普通|10", "银卡|9.5"};
        QTest::newRow("Cancel changes nothing") << false << QStringList{"普通|10", "金卡|9", "银卡|9.5"};
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, ok);
        QFETCH(QStringList, left);
        Fixture f;
        f.seed({"普通|10", "金卡|9", "银卡|9.5"});
        f.show();
        f.choose(1);
        f.script.answer(ok ? ui::Answer::Ok : ui::Answer::Cancel);
        f.page->deleteButton()->click();
        QCOMPARE(f.script.messages.size(), 1);
        QCOMPARE(f.script.messages[0].text, QString("确实要删除吗？"));
        QCOMPARE(f.script.messages[0].caption, QString("测试标题"));
        QCOMPARE(f.script.messages[0].buttons, ui::Buttons::OkCancel);
        QCOMPARE(f.table(), sorted(left));
        QCOMPARE(f.names().size(), left.size());
    }

    void enterConfirmsOnlyWhereTheDialogSaysSo_data()
    {
        QTest::addColumn<bool>("enterConfirms");
        QTest::newRow("Enter means 确定") << true;
        QTest::newRow("Enter means nothing") << false;
    }
    void enterConfirmsOnlyWhereTheDialogSaysSo()
    {
        QFETCH(bool, enterConfirms);
        Fixture f;
        if (enterConfirms) f.dialog->enterConfirms();
        f.show();
        withDialog<TypeDialog>(f.script, f.page->addButton(), [&](TypeDialog* d) {
            type(d->name, "普通");
            QTest::keyClick(d->name, Qt::Key_Return);
            QCOMPARE(d->isVisible(), !enterConfirms);
            QTest::keyClick(d->rate, Qt::Key_Return);  // the other box never confirms
            QCOMPARE(d->isVisible(), !enterConfirms);
        });
        QCOMPARE(f.table(), enterConfirms ? QStringList{"普通|∅"} : QStringList());
    }

    // A refused save keeps the dialog open with everything typed and the row
    // unposted; once the cause is put right, 确定 saves the row once.
    void refusedSaveKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        QTest::newRow("dialog check") << "check" << "不能保存";
        QTest::newRow("not a number") << "number" << "“九折”不是有效的数字";
        QTest::newRow("database refuses") << "database" << "";
    }
    void refusedSaveKeepsTheDialogOpen()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        Fixture f;
        f.seed({"普通|10"});
        // a fixture that makes the database refuse a second 普通
        f.shop.main().execRaw("create unique index ux_test_types on 客户类型 (客户类型)");
        f.show();
        withDialog<TypeDialog>(f.script, f.page->addButton(), [&](TypeDialog* d) {
            type(d->name, cause == "database" ? "普通" : "金卡");
            type(d->rate, cause == "number" ? "九折" : "9");
            d->refuse = cause == "check";
            d->Button1->click();
            QVERIFY(d->isVisible());
            QCOMPARE(d->dataSet().state(), DataSet::State::Insert);
            QCOMPARE(f.script.messages.size(), 1);
            if (!message.isEmpty()) QCOMPARE(f.script.lastText(), message);
            QCOMPARE(f.table(), QStringList{"普通|10"});
            QCOMPARE(d->name->text(), QString(cause == "database" ? "普通" : "金卡"));
            // put it right and save
            d->refuse = false;
            type(d->name, "金卡");
            type(d->rate, "9");
            d->Button1->click();
            QVERIFY(!d->isVisible());
        });
        QCOMPARE(f.table(), sorted({"普通|10", "金卡|9"}));
        QCOMPARE(f.names(), (QStringList{"普通", "金卡"}));
    }

    // Two rows typed the same by mistake: each is its own row.
    void rowsWithTheSameText_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("delete the first twin") << "delete" << 0 << QStringList{"M|10", "S|9"};
        QTest::newRow("delete the second twin") << "delete" << 2 << QStringList{"M|10", "S|9"};
        QTest::newRow("edit the second twin") << "edit" << 2 << QStringList{"M|10", "M|7", "S|9"};
    }
    void rowsWithTheSameText()
    {
        QFETCH(QString, action);
        QFETCH(int, row);
        QFETCH(QStringList, left);
        Fixture f;
        f.seed({"M|10", "S|9", "M|10"});
        f.show();
        f.choose(row);
        if (action == "delete") {
            f.page->deleteButton()->click();
        } else {
            withDialog<TypeDialog>(f.script, f.page->editButton(), [&](TypeDialog* d) {
                type(d->rate, "7");
                d->Button1->click();
            });
        }
        QCOMPARE(f.table(), sorted(left));
        f.show();
        QCOMPARE(rowsOf(f.shop.main(), kTypes).size(), f.names().size());
    }

    // The same row edited several times and then deleted: each write finds
    // the row where the previous one left it.
    void oneRowWrittenAgainAndAgain()
    {
        Fixture f;
        f.seed({"普通|10", "金卡|9"});
        f.show();
        f.choose(0);
        for (const char* rate : {"9.9", "9.8", "9.7"}) {
            withDialog<TypeDialog>(f.script, f.page->editButton(), [&](TypeDialog* d) {
                type(d->rate, rate);
                d->Button1->click();
            });
        }
        QCOMPARE(f.table(), sorted({"普通|9.7", "金卡|9"}));
        withDialog<TypeDialog>(f.script, f.page->addButton(), [&](TypeDialog* d) {
            type(d->name, "银卡");
            d->Button1->click();
        });
        withDialog<TypeDialog>(f.script, f.page->editButton(), [&](TypeDialog* d) {
            type(d->rate, "9.5");
            d->Button1->click();
        });
        f.page->deleteButton()->click();
        QCOMPARE(f.table(), sorted({"普通|9.7", "金卡|9"}));
        f.choose(0);
        f.page->deleteButton()->click();
        QCOMPARE(f.table(), QStringList{"金卡|9"});
        QCOMPARE(f.script.texts(), QStringList(2, "确实要删除吗？"));  // and no error
    }

    // A row deleted at another workstation after the list was loaded: our
    // save and our delete are refused with a message, and nothing else changes.
    void rowDeletedElsewhere()
    {
        Fixture f;
        f.seed({"普通|10", "金卡|9"});
        f.show();
        f.choose(1);
        auto other = f.shop.openAnotherMain();
        execSql(*other, "delete from 客户类型 where 客户类型 = '金卡'");
        const QString stale = "该记录已被删除或已被其他用户修改，请重新打开窗口后再试";
        withDialog<TypeDialog>(f.script, f.page->editButton(), [&](TypeDialog* d) {
            type(d->rate, "5");
            d->Button1->click();
            QVERIFY(d->isVisible());
            QCOMPARE(f.script.lastText(), stale + "。按Esc或“取消”放弃这次修改后即可关闭窗口");
            d->Button2->click();  // as the message says
            QVERIFY(!d->isVisible());
        });
        f.script.clear();
        f.page->deleteButton()->click();
        QCOMPARE(f.script.lastText(), stale);
        QCOMPARE(f.names(), (QStringList{"普通", "金卡"}));
        QCOMPARE(f.table(), QStringList{"普通|10"});
    }

    void emptyList_data()
    {
        QTest::addColumn<QString>("emptyMessage");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("says there is nothing") << "没有可以删除的" << QStringList{"没有可以删除的"};
        QTest::newRow("asks, then does nothing") << "" << QStringList{"确实要删除吗？"};
    }
    void emptyList()
    {
        QFETCH(QString, emptyMessage);
        QFETCH(QStringList, shown);
        Fixture f([&](ListSpec& s) { s.emptyDeleteMessage = emptyMessage; });
        f.show();
        f.page->deleteButton()->click();
        QCOMPARE(f.script.texts(), shown);
        f.page->editButton()->click();  // nothing to edit: no dialog
        QVERIFY(f.script.unexpectedDialogs.isEmpty());
        QCOMPARE(f.script.texts(), shown);
    }

    void defaultsAreSetBeforeTheDialogShows()
    {
        Fixture f([](ListSpec& s) { s.defaults.insert("折扣率", 10); });
        f.show();
        withDialog<TypeDialog>(f.script, f.page->addButton(), [&](TypeDialog* d) {
            QCOMPARE(d->rate->text(), QString("10"));
            d->Button1->click();
        });
        withDialog<TypeDialog>(f.script, f.page->addButton(), [&](TypeDialog* d) { d->Button2->click(); });
        QCOMPARE(f.table(), QStringList{"∅|10"});
        QCOMPARE(f.names().size(), 1);
    }

    // A grid edited in place writes a changed row when the row is left or the
    // window closes; a read-only grid opens no editor.
    void gridEditedInPlace_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("another row chosen") << "row";
        QTest::newRow("window closed") << "close";
        QTest::newRow("new row added") << "add";
    }
    void gridEditedInPlace()
    {
        QFETCH(QString, leave);
        Fixture f([](ListSpec& s) { s.editableGrid = true; });
        f.seed({"普通|10", "金卡|9"});
        f.show();
        DBGrid* grid = f.page->grid();
        QLineEdit* editor = f.editCell(0, 1, "9.9");
        QVERIFY(editor);
        if (leave == "row") {
            QTest::keyClick(editor, Qt::Key_Return);
            QCOMPARE(f.table(), sorted({"普通|10", "金卡|9"}));  // not yet: the row is still current
            grid->setCurrentIndex(grid->model()->index(1, 1));
        } else if (leave == "close") {
            f.window->close();  // the editor is still open
            QVERIFY(!f.window->isVisible());
        } else {
            withDialog<TypeDialog>(f.script, f.page->addButton(), [&](TypeDialog* d) { d->Button2->click(); });
        }
        QCOMPARE(f.table(), sorted({"普通|9.9", "金卡|9"}));
        QVERIFY(f.script.messages.isEmpty());
    }

    void readOnlyGridOpensNoEditor()
    {
        Fixture f;
        f.seed({"普通|10"});
        f.show();
        const QModelIndex cell = f.page->grid()->model()->index(0, 0);
        QVERIFY(!(cell.flags() & Qt::ItemIsEditable));
        QVERIFY(!f.page->grid()->model()->setData(cell, "改"));
        QCOMPARE(f.table(), QStringList{"普通|10"});
    }

    // An in-place edit that cannot be written because the row changed
    // elsewhere: closing is refused once with the message, after which Esc
    // in the grid or closing again drops the edit and the window closes.
    void refusedGridEditCanBeDropped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc in the grid") << "esc";
        QTest::newRow("closing again") << "close";
    }
    void refusedGridEditCanBeDropped()
    {
        QFETCH(QString, how);
        Fixture f([](ListSpec& s) { s.editableGrid = true; });
        f.seed({"普通|10", "金卡|9"});
        f.show();
        DBGrid* grid = f.page->grid();
        QLineEdit* editor = f.editCell(0, 1, "9.9");
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        auto other = f.shop.openAnotherMain();
        execSql(*other, "update 客户类型 set 折扣率 = 8 where 客户类型 = '普通'");
        f.window->close();
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.script.texts(), QStringList{"该记录已被删除或已被其他用户修改，请重新打开窗口后再试。"
                                               "按Esc或“取消”放弃这次修改后即可关闭窗口"});
        if (how == "esc") {
            QTest::keyClick(grid, Qt::Key_Escape);
            QVERIFY(f.window->isVisible());  // the first Esc drops the edit only
            QCOMPARE(gridTexts(grid, 1), (QStringList{"10", "9"}));
        }
        f.window->close();
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.script.texts().size(), 1);
        QCOMPARE(f.page->dataSet().state(), DataSet::State::Browse);
        QCOMPARE(f.table(), sorted({"普通|8", "金卡|9"}));
    }
};

QTEST_MAIN(TestListWindow)
#include "test_listwindow.moc"
