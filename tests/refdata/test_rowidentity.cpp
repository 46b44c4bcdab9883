// Which row an edit or delete of a list touches when another workstation
// changed the table between reading and writing: found by its key and the
// original values of the columns written, never by where it happens to lie
// (PostgreSQL reuses the places of rows after a vacuum, SQLite the rowid of a
// deleted last row).
#include "listdriver.h"

#include <dataset.h>
#include <schema.h>
#include <testsupport.h>

using namespace sd;
using namespace sd::test;

namespace {

const QString kArticles = QStringLiteral("select 货号, 零售价格, 数量 from 商品列表");
const QString kBrands = QStringLiteral("select 品牌 from 品牌");

// Runs the other workstation's statements; "vacuum" compacts the table on
// PostgreSQL, so that rows move into the places of rows gone.
void runElsewhere(Db& other, const QString& table, const QStringList& statements)
{
    for (const QString& s : statements) {
        if (s != "vacuum") execSql(other, s);
        else if (other.isPostgres()) other.execRaw("vacuum full " + table);
    }
}

// Opens the table as a list does and makes the row whose first column is
// `rowText` current.
void openAt(DataSet& ds, Db& db, const QString& table, const QString& firstColumn, const QString& rowText)
{
    ds.open(db, "select * from " + table, schema::tableInfo(table));
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ds.value(r, firstColumn).toString() == rowText) ds.moveTo(r);
    QCOMPARE(ds.field(firstColumn).toString(), rowText);
}

// Empty when the write went through, else the error's text.
QString attempt(const std::function<void()>& write)
{
    try {
        write();
        return {};
    } catch (const DbError& e) {
        return e.text;
    }
}

// Deletes the current row ("delete") or sets one field and posts the row.
QString write(DataSet& ds, const QString& action, const QString& field, const QString& value)
{
    return attempt([&] {
        if (action == "delete") {
            ds.remove();
            return;
        }
        ds.setField(field, value);
        ds.post();
    });
}

}  // namespace

class TestRowIdentity : public QObject {
    Q_OBJECT
    std::unique_ptr<Shop> shop;

private slots:
    void init()
    {
        SD_REQUIRE_ENGINE();
        shop = std::make_unique<Shop>();
    }
    void cleanup() { shop.reset(); }

    void articleEditedWhileOthersWork_data()
    {
        QTest::addColumn<QStringList>("elsewhere");
        QTest::addColumn<QString>("action");  // "price" or "delete"
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("sold meanwhile: the price still goes to the right article")
            << QStringList{"update 商品列表 set 数量 = 数量 - 1 where 货号 = 'A1'", "vacuum"} << "price" << false
            << QStringList{"A1|109|6", "A2|50|3"};
        QTest::newRow("price changed meanwhile: refused")
            << QStringList{"update 商品列表 set 零售价格 = 120 where 货号 = 'A1'", "vacuum"} << "price" << true
            << QStringList{"A1|120|7", "A2|50|3"};
        QTest::newRow("deleted meanwhile: the edit is refused")
            << QStringList{"delete from 商品列表 where 货号 = 'A1'", "vacuum"} << "price" << true
            << QStringList{"A2|50|3"};
        QTest::newRow("sold meanwhile: the delete goes to the right article")
            << QStringList{"update 商品列表 set 数量 = 0 where 货号 = 'A1'", "vacuum"} << "delete" << false
            << QStringList{"A2|50|3"};
        QTest::newRow("deleted meanwhile: the delete is refused")
            << QStringList{"delete from 商品列表 where 货号 = 'A1'", "vacuum",
                           "insert into 商品列表 (货号, 零售价格, 数量) values ('A3', 10, 1)"}
            << "delete" << true << QStringList{"A2|50|3", "A3|10|1"};
    }
    void articleEditedWhileOthersWork()
    {
        QFETCH(QStringList, elsewhere);
        QFETCH(QString, action);
        QFETCH(bool, refused);
        QFETCH(QStringList, left);
        Db& db = shop->main();
        execSql(db, "insert into 商品列表 (货号, 零售价格, 数量) values ('A1', 99, 7)");
        execSql(db, "insert into 商品列表 (货号, 零售价格, 数量) values ('A2', 50, 3)");
        DataSet ds;
        openAt(ds, db, "商品列表", "货号", "A1");
        auto other = shop->openAnotherMain();
        runElsewhere(*other, "商品列表", elsewhere);
        const QString error = write(ds, action, "零售价格", "109");
        QCOMPARE(error.startsWith(DataSet::staleRowText()), refused);
        QCOMPARE(error.isEmpty(), !refused);
        QCOMPARE(rowsOf(db, kArticles), sorted(left));
        if (refused && action == "price") {
            // the edit can be dropped, and the list keeps working
            QVERIFY(error.contains("Esc"));
            ds.cancel();
            QCOMPARE(ds.state(), DataSet::State::Browse);
            QCOMPARE(ds.field("零售价格").toString(), QString("99"));
        }
    }

    // Brands have no key: a row is matched on all its values, and of two
    // identical rows exactly one goes.
    void brandWithoutKey_data()
    {
        QTest::addColumn<QStringList>("seed");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("elsewhere");
        QTest::addColumn<QString>("action");  // "rename" or "delete"
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("left");
        const QStringList goneAndReplaced{"delete from 品牌 where 品牌 = '云裳'", "vacuum",
                                          "insert into 品牌 (品牌) values ('新品牌')"};
        QTest::newRow("deleted and another added: delete refused")
            << QStringList{"青禾", "云裳"} << "云裳" << goneAndReplaced << "delete" << true
            << QStringList{"新品牌", "青禾"};
        QTest::newRow("deleted and another added: rename refused")
            << QStringList{"青禾", "云裳"} << "云裳" << goneAndReplaced << "rename" << true
            << QStringList{"新品牌", "青禾"};
        QTest::newRow("another brand renamed: rename goes through")
            << QStringList{"云裳", "青禾"} << "云裳"
            << QStringList{"update 品牌 set 品牌 = '青禾二' where 品牌 = '青禾'", "vacuum"} << "rename" << false
            << QStringList{"云裳改", "青禾二"};
        QTest::newRow("one of twins deleted") << QStringList{"云裳", "青禾", "云裳"} << "云裳" << QStringList{"vacuum"}
                                              << "delete" << false << QStringList{"云裳", "青禾"};
        QTest::newRow("one of twins renamed") << QStringList{"云裳", "云裳"} << "云裳" << QStringList{}
                                              << "rename" << false << QStringList{"云裳", "云裳改"};
        QTest::newRow("empty brand deleted") << QStringList{"", "青禾"} << "" << QStringList{"vacuum"} << "delete"
                                             << false << QStringList{"青禾"};
    }
    void brandWithoutKey()
    {
        QFETCH(QStringList, seed);
        QFETCH(QString, row);
        QFETCH(QStringList, elsewhere);
        QFETCH(QString, action);
        QFETCH(bool, refused);
        QFETCH(QStringList, left);
        Db& db = shop->main();
        for (const QString& b : seed) execSql(db, "insert into 品牌 (品牌) values (:b)", {{"b", b}});
        DataSet ds;
        openAt(ds, db, "品牌", "品牌", row);
        auto other = shop->openAnotherMain();
        runElsewhere(*other, "品牌", elsewhere);
        const QString error = write(ds, action, "品牌", "云裳改");
        QCOMPARE(error.startsWith(DataSet::staleRowText()), refused);
        QCOMPARE(error.isEmpty(), !refused);
        QCOMPARE(rowsOf(db, kBrands), sorted(left));
    }

    // A null compares equal to a null, on both engines.
    void nullValuesFindTheirRow()
    {
        Db& db = shop->main();
        execSql(db, "insert into 客户类型 (客户类型, 折扣率) values ('普通', null)");
        execSql(db, "insert into 客户类型 (客户类型, 折扣率) values ('金卡', 9)");
        DataSet ds;
        openAt(ds, db, "客户类型", "客户类型", "普通");
        ds.setField("折扣率", "9.5");
        ds.post();
        QCOMPARE(rowsOf(db, "select 客户类型, 折扣率 from 客户类型"), sorted({"普通|9.5", "金卡|9"}));
    }

    // Text beyond what its column holds is refused before anything is
    // written, naming the field and its length; long-text columns take any.
    void textLongerThanItsColumn_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("message");
        QTest::newRow("name at the limit") << "商品名称" << 255 << "";
        QTest::newRow("name one beyond") << "商品名称" << 256 << "“商品名称”最多只能输入255个字符，现在是256个字符";
        QTest::newRow("article number far beyond") << "货号" << 1000 << "“货号”最多只能输入255个字符，现在是1000个字符";
        QTest::newRow("remark holds any length") << "备注" << 5000 << "";
    }
    void textLongerThanItsColumn()
    {
        QFETCH(QString, field);
        QFETCH(int, length);
        QFETCH(QString, message);
        Db& db = shop->main();
        execSql(db, "insert into 商品列表 (货号, 商品名称, 零售价格) values ('A1', '衬衫', 99)");
        DataSet ds;
        openAt(ds, db, "商品列表", "货号", "A1");
        QString text;
        for (int i = 0; i < length; ++i) text += i % 2 ? QStringLiteral("衫") : QStringLiteral("😀");  // beyond the BMP counts once
        ds.setField(field, text);
        QCOMPARE(attempt([&] { ds.post(); }), message);
        const QString stored = shop->scalar("select " + field + " from 商品列表").toString();
        QCOMPARE(stored, message.isEmpty() ? text : QString(field == "货号" ? "A1" : "衬衫"));
        if (!message.isEmpty()) QCOMPARE(ds.state(), DataSet::State::Edit);
    }
};

QTEST_MAIN(TestRowIdentity)
#include "test_rowidentity.moc"
