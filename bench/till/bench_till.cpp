// Benchmark of the retail till on a large shop, driven through the till window
// as a cashier drives it:
//   - the article search while typing: each keystroke of a 6-character article
//     number typed into the article box, over 100,000 articles (median, worst);
//   - scanning a unit bar code: from Enter in the article box to the line in
//     the ticket, no size and colour pick (median, 95th percentile);
//   - posting: from the payment dialog's confirmation to the emptied till, for
//     a 5-line member sale (median, worst);
//   - on PostgreSQL, the local copy of the offline till with the branch's size
//     stock (first refresh, one without changes, one after 100 price changes,
//     one after stock changes of 100 articles) and the same sales made
//     offline into the outbox, beside the standalone posting (--engine both).
//
//   bench_till [--engine sqlite|pg|both] [--scale F] [--sales N] [--dir DIR]
//
// The shop is generated from a fixed seed: 100,000 articles with 6-character
// article numbers, 200,000 size-stock rows and a year of 100,000 retail sales
// of three lines each at --scale 1; the first 250 articles (3,000 units) have
// unit bar codes. PostgreSQL is the server named by
// SHOPDESK_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD; the benchmark creates and drops
// a database of its own there.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <Udm.h>
#include <Ushoukuan.h>
#include <Uxiaoshou_fukuan.h>
#include <algorithm>
#include <appcontext.h>
#include <articlesearch.h>
#include <offlinetill.h>
#include <benchsupport.h>
#include <rawquery.h>
#include <cstdio>
#include <dates.h>
#include <install.h>
#include <paths.h>
#include <random>
#include <reportcodes.h>
#include <ui.h>

using namespace sd;
using namespace sd::bench;

namespace {

struct Config {
    double scale = 1.0;
    int sales = 30;
    QString dir;
};

const QStringList Sizes = {"S", "M", "L", "XL"};
const QStringList Colours = {"黑", "白", "灰"};

// Article numbers: a letter and five digits.
QString articleNumber(int id)
{
    static const char* letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    return QStringLiteral("%1%2").arg(QChar(letters[id % 24])).arg(id % 100000, 5, 10, QChar('0'));
}

constexpr int UnitCodedArticles = 250;

// The internal EAN-13 of a unit: prefix 20 and the unit's running number.
QString unitCode(int article, const QString& size, const QString& colour)
{
    const qint64 n = qint64(article - 1) * Sizes.size() * Colours.size() + Sizes.indexOf(size) * Colours.size()
                     + Colours.indexOf(colour) + 1;
    return report::codes::ean13Complete(QStringLiteral("20%1").arg(n, 10, 10, QChar('0')));
}

int generate(Db& db, const Config& c)
{
    std::mt19937 rnd(20120917);
    const int articles = std::max(1000, int(100000 * c.scale));
    const int sizeRows = int(200000 * c.scale), sales = int(100000 * c.scale);
    QElapsedTimer t;
    t.start();
    Transaction tx(db);
    for (const char* s : {"insert into 库房名称 (库房名称,所属分店) values ('一号店仓','总部')",
                          "insert into 库房名称 (库房名称,所属分店) values ('二号店仓','总部')",
                          "insert into 导购员 (姓名) values ('小周')", "insert into 客户类型 (客户类型,折扣率) values ('金卡',9)"})
        db.execRaw(QString::fromUtf8(s));
    {
        BulkInsert sz(db, "insert into 商品尺码 (尺码规则,尺码)");
        for (const QString& z : Sizes) sz.add(QStringLiteral("('常规','%1')").arg(z));
        BulkInsert col(db, "insert into 颜色列表 (颜色组,颜色)");
        for (const QString& z : Colours) col.add(QStringLiteral("('常用色','%1')").arg(z));
        BulkInsert members(db, "insert into 零售会员 (手工编码,客户姓名,客户类型,联系电话,积分,帐户余额)");
        for (int m = 1; m <= std::max(100, int(20000 * c.scale)); ++m)
            members.add(QStringLiteral("('M%1','会员%1','金卡','139%2',0,1000)").arg(m, 6, 10, QChar('0')).arg(m, 8, 10, QChar('0')));
    }
    {
        BulkInsert ins(db, "insert into 商品列表 (id,货号,商品名称,商品类别,尺码规则,颜色组,零售价格,预设进价,数量)");
        for (int id = 1; id <= articles; ++id)
            ins.add(QStringLiteral("(%1,'%2','商品%1','上衣','常规','常用色',%3,%4,100)")
                        .arg(id)
                        .arg(articleNumber(id))
                        .arg(50 + int(rnd() % 500))
                        .arg(20 + int(rnd() % 200)));
    }
    if (db.isPostgres()) db.execRaw("select setval(pg_get_serial_sequence('商品列表','id'), (select max(id) from 商品列表))");
    {
        // Size stock: the first articles in every size and colour, then random ones.
        BulkInsert sized(db, "insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量)");
        BulkInsert stock(db, "insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量)");
        int rows = 0;
        for (int id = 1; rows < sizeRows && id <= articles; ++id) {
            for (const QString& z : Sizes)
                for (const QString& col : Colours) {
                    sized.add(QStringLiteral("(%1,'%2','%3','一号店仓',%4)").arg(id).arg(z, col).arg(int(rnd() % 20)));
                    ++rows;
                }
            stock.add(QStringLiteral("(%1,'一号店仓','商品%1','%2',100)").arg(id).arg(articleNumber(id)));
        }
    }
    {
        // Unit bar codes for every size and colour of the first articles.
        BulkInsert codes(db, "insert into 商品条码 (商品编码,尺码,颜色,条形码)");
        for (int id = 1; id <= UnitCodedArticles; ++id)
            for (const QString& z : Sizes)
                for (const QString& col : Colours)
                    codes.add(QStringLiteral("(%1,'%2','%3','%4')").arg(id).arg(z, col, unitCode(id, z, col)));
    }
    addPastSales(db, sales, articles, rnd);
    tx.commit();
    if (db.isPostgres()) db.execRaw("analyze");
    say(QStringLiteral("  generated %1 articles, %2 size rows, %3 sales in %4 s")
            .arg(articles)
            .arg(sizeRows)
            .arg(sales)
            .arg(t.elapsed() / 1000.0, 0, 'f', 1));
    return articles;
}

QString stats(QVector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    const double p95 = ms[std::min<qsizetype>(ms.size() - 1, ms.size() * 95 / 100)];
    return QStringLiteral("median %1 ms, 95th percentile %2 ms, worst %3 ms over %4")
        .arg(median, 0, 'f', 2)
        .arg(p95, 0, 'f', 2)
        .arg(ms.last(), 0, 'f', 2)
        .arg(ms.size());
}

// The next size and colour pick chooses the first cell.
void pickFirstCell(ui::Script& script)
{
    script.onDialog([](QDialog* d) {
        auto* g = d->findChild<QTableWidget*>("StringGrid1");
        const QPoint at = g->visualItemRect(g->item(1, 1)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    });
}

// The till's search query through the engine's own interface: by the trigram
// index (SQLite, three characters and more) or by "like"/"ilike".
struct RawSearch {
    std::unique_ptr<RawQuery> plain, indexed;
    qint64 serverPid = 0;  // PostgreSQL
};

RawSearch rawSearch(Db& db, const std::optional<PgParams>& pg)
{
    const QString tail = QStringLiteral(" order by id limit %1").arg(till::ArticleSearchModel::PageSize);
    RawSearch r;
    if (pg) {
        auto q = std::make_unique<RawPgQuery>(*pg, QStringLiteral("select * from 商品列表 where 货号 ilike $1 and id>0") + tail);
        r.serverPid = q->serverPid();
        r.plain = std::move(q);
        return r;
    }
    r.plain = std::make_unique<RawSqliteQuery>(db.fileName(), QStringLiteral("select * from 商品列表 where 货号 like ?1 and id>0") + tail);
    r.indexed = std::make_unique<RawSqliteQuery>(
        db.fileName(), QStringLiteral("select * from 商品列表 where id in (select rowid from 商品列表_货号 where 货号 like ?1) and id>0") + tail);
    return r;
}

// 5-line member sales: confirmation of the payment to the emptied till, in ms;
// empty when a sale did not complete.
QVector<double> timeSales(till::TFxiaoshou_fukuan& tillWindow, ui::Script& script, std::mt19937& rnd, int sales)
{
    QVector<double> postings;
    QElapsedTimer t;
    for (int s = 0; s < sales; ++s) {
        for (int l = 0; l < 5; ++l) {
            pickFirstCell(script);
            QTest::keyClicks(tillWindow.Edit1, articleNumber(1 + int(rnd() % 1000)));
            QTest::keyClick(tillWindow.Edit1, Qt::Key_Return);
        }
        const QString card = QStringLiteral("M%1").arg(1 + s, 6, 10, QChar('0'));
        tillWindow.Edit3->setText(card);
        script.onDialog([&t](QDialog* d) {
            auto* pay = static_cast<till::TFshoukuan_tishi*>(d);
            t.start();
            QTest::keyClick(pay->Edit13, Qt::Key_Return);
        });
        QTest::keyClick(tillWindow.Edit1, Qt::Key_F5);
        postings << t.nsecsElapsed() / 1e6;
        if (!script.messages.isEmpty() || tillWindow.Label27->text() != "0") {
            say("  posting did not complete: " + script.texts().join(" / "));
            return {};
        }
    }
    return postings;
}

// The standalone posting's figures, printed beside the offline sale's.
QString standaloneSale;

void benchTill(int articles, const Config& c, RawSearch& search, const std::optional<PgParams>& pgParams)
{
    ui::Script script;
    AppContext = AppContextData();
    AppContext.OperatorName = "admin";
    AppContext.OperatorBranch = "总部";
    till::TFxiaoshou_fukuan tillWindow;
    tillWindow.show();
    std::mt19937 rnd(7);

    // Typing article numbers, one keystroke at a time, each keystroke also
    // through the engine's own interface: the same indexed first-page query.
    QVector<double> keystrokes, raw;
    for (int n = 0; n < 20; ++n) {
        const QString number = articleNumber(1 + int(rnd() % unsigned(articles)));
        tillWindow.Edit1->clear();
        for (const QChar ch : number) {
            // Raw and shopdesk take turns at going first, so that neither
            // always finds the pages the other has just read.
            const QString text = tillWindow.Edit1->text() + ch;
            RawQuery& q = search.indexed && text.size() >= 3 ? *search.indexed : *search.plain;
            const auto rawRun = [&] { raw << timed([&] { q.run({u'%' + text + u'%'}); }); };
            const bool rawFirst = keystrokes.size() % 2;
            if (rawFirst) rawRun();
            QElapsedTimer t;
            t.start();
            QTest::keyClick(tillWindow.Edit1, char(ch.unicode()));
            keystrokes << t.nsecsElapsed() / 1e6;
            if (!rawFirst) rawRun();
        }
        if (tillWindow.DBGridEh2->model()->rowCount() < 1) say("  search found nothing for " + number);
    }
    say("  article search per keystroke (6-character number): " + stats(keystrokes));
    say("  the same beside the raw engine: " + versusRaw(keystrokes, raw));
    tillWindow.Edit1->clear();

    // Unit bar codes scanned (the digits arrive as keys, then Enter), five to
    // a ticket, each ticket paid in cash: Enter to the line in the ticket.
    QVector<double> scans;
    for (int s = 0; s < 10; ++s) {
        for (int l = 0; l < 5; ++l) {
            const int id = 1 + int(rnd() % UnitCodedArticles);
            QTest::keyClicks(tillWindow.Edit1, unitCode(id, Sizes[int(rnd() % 4)], Colours[int(rnd() % 3)]));
            const int before = tillWindow.DBGridEh1->model()->rowCount();
            QElapsedTimer t;
            t.start();
            QTest::keyClick(tillWindow.Edit1, Qt::Key_Return);
            scans << t.nsecsElapsed() / 1e6;
            if (tillWindow.DBGridEh1->model()->rowCount() != before + 1 || !script.unexpectedDialogs.isEmpty()) {
                say("  a unit bar code scan did not add its line");
                return;
            }
        }
        script.onDialog([](QDialog* d) { QTest::keyClick(static_cast<till::TFshoukuan_tishi*>(d)->Edit13, Qt::Key_Return); });
        QTest::keyClick(tillWindow.Edit1, Qt::Key_F5);
    }
    say("  unit bar code scan (Enter to the line in the ticket): " + stats(scans));

    const QVector<double> postings = timeSales(tillWindow, script, rnd, c.sales);
    if (postings.isEmpty()) return;
    say("  posting a 5-line member sale (confirmation to emptied till): " + stats(postings));
    if (!pgParams) standaloneSale = stats(postings);
    if (!pgParams) return;

    // Offline: the local copy's refreshes, then the same sales into the outbox.
    till::offline::Controller& link = till::offline::Controller::instance();
    link.start(*pgParams, Paths::dataDir(), false);
    // With the size stock of the operator's branch, as at login.
    const auto refresh = [&] {
        return QString::number(timed([&] {
                   till::offline::refreshLocalCopy(DM->ADOConnection1(), link.localCopy(), AppContext.OperatorBranch);
               })) + " ms";
    };
    const QString first = refresh();
    say("  local copy, first refresh: " + first + " (" +
        selectAll(link.localCopy(), "select count(*) from 库存尺码表").rows.value(0).value(0).toString() + " size-stock rows)");
    say("  local copy, refresh without changes: " + refresh());
    execSql(DM->ADOConnection1(), "update 商品列表 set 零售价格=零售价格+1 where id<=100");
    say("  local copy, refresh after 100 price changes: " + refresh());
    execSql(DM->ADOConnection1(), "update 库存尺码表 set 数量=数量+1 where 商品编码<=100 and 商品尺码='M'");
    say("  local copy, refresh after stock changes of 100 articles: " + refresh());
    link.setOffline(true, &tillWindow);
    script.clear();
    const QVector<double> offline = timeSales(tillWindow, script, rnd, c.sales);
    if (!offline.isEmpty())
        say("  offline sale into the outbox (confirmation to emptied till): " + stats(offline) +
            (standaloneSale.isEmpty() ? QString() : "   standalone posting: " + standaloneSale));
    link.stop();
}

void run(const QString& engine, const Config& c)
{
    say(QStringLiteral("== %1, scale %2").arg(engine).arg(c.scale));
    QTemporaryDir tmp(c.dir.isEmpty() ? QDir::tempPath() + "/bench_till-XXXXXX" : c.dir + "/bench_till-XXXXXX");
    Paths::setHome(tmp.path());
    const bool pg = engine == "pg";
    std::unique_ptr<PgBenchDatabase> pgDb;
    install::createPatchDatabase(tmp.filePath("buding.db"));
    install::createScratchDatabase(tmp.filePath("temp.db"));
    {
        TDM dm;
        dm.setPatchFile(tmp.filePath("buding.db"));
        dm.setTempFile(tmp.filePath("temp.db"));
        if (pg) {
            pgDb = std::make_unique<PgBenchDatabase>("bench_till");
            dm.openMainPostgres(pgDb->params());
        } else {
            Db create;
            create.openSqlite(tmp.filePath("data.db"));
            create.close();
            dm.openMainSqlite(tmp.filePath("data.db"));
        }
        install::createMainSchema(dm.ADOConnection1());
        const int articles = generate(dm.ADOConnection1(), c);
        DM = &dm;
        RawSearch search = rawSearch(dm.ADOConnection1(), pg ? std::optional<PgParams>(pgDb->params()) : std::nullopt);
        pinApart(pg ? QList<qint64>{serverPid(dm.ADOConnection1()), search.serverPid} : QList<qint64>{});
        benchTill(articles, c, search, pg ? std::optional<PgParams>(pgDb->params()) : std::nullopt);
        DM = nullptr;
    }
    pgDb.reset();
    Paths::setHome(QString());
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Config c;
    const auto o = options(app.arguments(), {"engine", "scale", "sales", "dir"}, "usage: bench_till [--engine sqlite|pg|both] [--scale F] [--sales N] [--dir DIR]");
    if (!o) return 2;
    const QString engine = o->value("engine", "both");
    c.scale = o->value("scale", "1").toDouble();
    c.sales = o->value("sales", "30").toInt();
    c.dir = o->value("dir");
    if (c.scale <= 0) c.scale = 1;
    if (c.sales <= 0) c.sales = 30;
    return runEngines(engine, [&](const QString& e) { run(e, c); });
}
