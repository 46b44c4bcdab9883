#pragma once
// A small shop and the stock document forms, driven as a stock clerk would:
// 添加产品, a double click on the article, quantities typed into the matrix, 保存.
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <Ucaigou_jinhuo.h>
#include <Ucaigou_tuihuo.h>
#include <Ushangpin_pifa.h>
#include <agreement.h>
#include <appcontext.h>
#include <db.h>
#include <grid.h>
#include <memory>
#include <testsupport.h>
#include <ui.h>

namespace sd::test {

// Articles 1 (T恤) and 2 (长裤), sizes S, M, L and colours 红, 黑; warehouses A and B
// of the operator's branch; supplier 供货商甲 and trade customer 客户甲.
inline void seedStockShop(Db& db)
{
    const char* sql[] = {
        "insert into 库房名称 (库房名称,所属分店) values ('A','总部')",
        "insert into 库房名称 (库房名称,所属分店) values ('B','总部')",
        "insert into 库房名称 (库房名称,所属分店) values ('C','分店')",
        "insert into 商品尺码 (尺码规则,尺码) values ('R','S')",
        "insert into 商品尺码 (尺码规则,尺码) values ('R','M')",
        "insert into 商品尺码 (尺码规则,尺码) values ('R','L')",
        "insert into 商品尺码 (尺码规则,尺码) values ('Q','均码')",
        "insert into 颜色列表 (颜色组,颜色) values ('G','红')",
        "insert into 颜色列表 (颜色组,颜色) values ('G','黑')",
        "insert into 商品列表 (id,货号,商品名称,商品类别,尺码规则,颜色组,零售价格,数量) values (1,'A1001','T恤','上衣','R','G',50,10)",
        "insert into 商品列表 (id,货号,商品名称,商品类别,尺码规则,颜色组,零售价格,数量) values (2,'B2001','长裤','裤子','R','G',30,0)",
        "insert into 供货商 (供货商名称,我方应付金额) values ('供货商甲',1000)",
        "insert into 供货商 (供货商名称,我方应付金额) values ('供货商乙',0)",
        "insert into 批发客户资料 (客户名称,我方应收金额) values ('客户甲',0)",
        // Warehouse A holds 5 of T恤 M/红 and 3 of T恤 L/黑, plus a colour no longer in the group.
        "insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) values (1,'A','T恤','A1001',8)",
        "insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量) values (1,'M','红','A',5)",
        "insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量) values (1,'L','黑','A',3)",
        "insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量) values (1,'M','绿','A',7)",
        "insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) values (2,'A','长裤','B2001',0)",
        "insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量) values (2,'S','黑','B',9)",
    };
    for (const char* s : sql) execSql(db, QString::fromUtf8(s));
    if (db.isPostgres()) db.execRaw(QStringLiteral("select setval(pg_get_serial_sequence('商品列表','id'), 10)"));
}

struct Cell {
    QString size, colour, text;
};

class StockClerk {
public:
    Shop shop;
    ui::Script script;
    StockBooks books;  // the seeded stock, from which movements are checked

    StockClerk()
    {
        seedStockShop(shop.main());
        books = stockBooks(shop.main());
        AppContext = AppContextData();
        AppContext.OperatorName = QStringLiteral("admin");
        AppContext.OperatorBranch = QStringLiteral("总部");
    }

    template <class Form>
    std::unique_ptr<Form> open()
    {
        auto f = std::make_unique<Form>();
        f->show();
        QApplication::setActiveWindow(f.get());
        return f;
    }

    static void clickCell(QTableWidget* g, const QString& size, const QString& colour,
                          Qt::KeyboardModifiers modifiers = {})
    {
        int row = -1, col = -1;
        for (int c = 1; c < g->columnCount(); ++c)
            if (g->item(0, c)->text() == size) col = c;
        for (int r = 1; r < g->rowCount(); ++r)
            if (g->item(r, 0)->text() == colour) row = r;
        QVERIFY2(row > 0 && col > 0, "size or colour not offered");
        QTest::mouseClick(g->viewport(), Qt::LeftButton, modifiers, g->visualItemRect(g->item(row, col)).center());
    }

    // The matrix dialog is driven by `drive`; the list dialog picks the article and closes.
    void addLineWith(stock::DocumentForm* form, qint64 article, const std::function<void(stock::MatrixEntryDialog*)>& drive)
    {
        addLineVia(form->Button1, article, drive);
    }
    // The same through any window's button that opens the list dialog.
    void addLineVia(QPushButton* button, qint64 article, const std::function<void(stock::MatrixEntryDialog*)>& drive)
    {
        script.onDialog([article](QDialog* d) {
            auto* list = static_cast<stock::MatrixListDialog*>(d);
            QTableView* v = list->DBGridEh1->view();
            const bool in = list->objectName() == QLatin1String("TFruku");
            for (int r = 0; r < v->model()->rowCount(); ++r)
                if (list->DBGridEh1->model()->fieldValue(r, in ? "id" : "商品编码").toLongLong() == article) {
                    const QPoint at = v->visualRect(v->model()->index(r, 0)).center();
                    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
                }
            QTest::mouseClick(list->Button1, Qt::LeftButton);
        });
        script.onDialog([drive](QDialog* d) { drive(static_cast<stock::MatrixEntryDialog*>(d)); });
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // 添加产品 with quantities typed into the cells, then 确定.
    void addLine(stock::DocumentForm* form, qint64 article, const QList<Cell>& cells) { addLine(form->Button1, article, cells); }
    void addLine(QPushButton* button, qint64 article, const QList<Cell>& cells)
    {
        addLineVia(button, article, [cells](stock::MatrixEntryDialog* m) {
            for (const Cell& c : cells) {
                clickCell(m->StringGrid1, c.size, c.colour);
                QTest::keyClicks(m->StringGrid1->Edit1, c.text);
            }
            QTest::mouseClick(m->Button1, Qt::LeftButton);
        });
    }

    static void type(QLineEdit* box, const QString& text) { typeInto(box, text); }
    static void choose(QComboBox* box, const QString& text)
    {
        if (box->isEditable()) box->setEditText(text);
        else box->setCurrentIndex(box->findText(text));
    }

    Money number(const QString& sql, const QVariantMap& p = {}) { return Money::fromVariant(shop.scalar(sql, p)); }
    // Stock and ledger since the seed, and the sales' tenders (agreement.h).
    QStringList disagreements() { return stockDisagreements(shop.main(), books) + tenderDisagreements(shop.main()); }
    QString text(const QString& sql, const QVariantMap& p = {}) { return shop.scalar(sql, p).toString(); }
    int count(const QString& sql) { return int(number(sql).truncated()); }
    // The same on the scratch database.
    Money scratch(const QString& sql)
    {
        const DataTable t = selectAll(shop.temp(), sql);
        return t.size() ? Money::fromVariant(t.rows[0][0]) : Money();
    }
    QString size(qint64 article, const QString& s, const QString& colour, const QString& wh)
    {
        const QVariant v = shop.scalar(QStringLiteral("select 数量 from 库存尺码表 where 商品编码=:a and 商品尺码=:s "
                                                      "and 颜色=:c and 库房名称=:w"),
                                       {{"a", article}, {"s", s}, {"c", colour}, {"w", wh}});
        return v.isValid() ? Money::fromVariant(v).toString() : QStringLiteral("none");
    }
    QString warehouse(qint64 article, const QString& wh)
    {
        const QVariant v = shop.scalar(QStringLiteral("select 数量 from 库存总表 where 商品编码=:a and 库房名称=:w"),
                                       {{"a", article}, {"w", wh}});
        return v.isValid() ? Money::fromVariant(v).toString() : QStringLiteral("none");
    }
    QString total(qint64 article)
    {
        return number(QStringLiteral("select 数量 from 商品列表 where id=:id"), {{"id", article}}).toString();
    }
    // Makes every update (or insert) of a table fail inside the database.
    void breakWrites(const QString& table, const QString& event)
    {
        Db& db = shop.main();
        if (db.isPostgres()) {
            db.execRaw(QStringLiteral("create function sd_refuse() returns trigger language plpgsql as "
                                      "$$ begin raise exception 'balance locked'; end $$"));
            db.execRaw(QStringLiteral("create trigger sd_refuse before %2 on %1 for each row execute function sd_refuse()")
                           .arg(table, event));
        } else {
            db.execRaw(QStringLiteral("create trigger sd_refuse before %2 on %1 begin select raise(abort,'balance locked'); end")
                           .arg(table, event));
        }
    }
};

inline QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

}  // namespace sd::test
