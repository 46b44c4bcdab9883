// The generated shop at any size (run it at --scale 1 and --scale 10 in the
// same build to set the figures side by side):
//   - generation time (or the shop kept from an earlier run, --keep);
//   - the main window's stock list (first screens, each keystroke typing ten
//     货号, each further page), the size grid and the day's takings;
//   - the till's article search, each keystroke typing ten 货号;
//   - the sales query over the last month, alone and with each filter;
//   - resident memory of the main window and the till (VmRSS/VmHWM, measured
//     in a process of its own after opening, searching and scrolling);
//   - on SQLite, the start-of-day backup while the till posts sales: the
//     sale's times during the backup beside those without it.
//
//   bench_scale [--engine sqlite|pg|both] [--scale F] [--dir DIR] [--keep yes] [--sales N]
//               [--parts figures,memory,backup] [--backup-pages N]
//
// `--parts query` runs of the figures only the day's takings and the sales
// query (each filter also split into its sums and the first page of each view).
// `--refill yes` gives a kept shop the daily summary's triggers and rows afresh
// (as the upgrade does), printing the time the rows took.
//
// Each figure is printed as median and 95th percentile with the load average
// and the processor count. The shop is bench_stock's (shopgen.h): 100,000
// articles, 1,000,000 size rows and 1,000,000 sale lines at --scale 1.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <Udm.h>
#include <Umain.h>
#include <Uxiaoshou_chaxun.h>
#include <Uxiaoshou_fukuan.h>
#include <appcontext.h>
#include <atomic>
#include <backup.h>
#include <benchsupport.h>
#include <install.h>
#include <pagedmodel.h>
#include <paths.h>
#include <sale.h>
#include <schema.h>
#include <shopgen.h>
#include <thread>
#include <ui.h>

using namespace sd;
using namespace sd::bench;

namespace {

struct Config {
    double scale = 1.0;
    QString dir;
    bool keep = false;
    int sales = 200;
    int backupPages = backup::PagesPerStep;  // -1: the whole copy in one step, at the thread's own priority
    QStringList parts = {"figures", "memory", "backup"};
    bool refill = false;  // the daily summary of a kept shop filled afresh
};

// Median, 95th percentile and count of times in milliseconds.
QString spread(QVector<double> ms)
{
    if (ms.isEmpty()) return QStringLiteral("no runs");
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("median %1 ms, p95 %2 ms (%3 runs)")
        .arg(ms[ms.size() / 2], 0, 'f', 2)
        .arg(ms[std::min<qsizetype>(ms.size() - 1, ms.size() * 95 / 100)], 0, 'f', 2)
        .arg(ms.size());
}

double percentile(QVector<double> ms, int percent)
{
    std::sort(ms.begin(), ms.end());
    return ms.isEmpty() ? 0 : ms[std::min<qsizetype>(ms.size() - 1, ms.size() * percent / 100)];
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QStringLiteral("?");
}

void figure(const QString& what, const QVector<double>& ms)
{
    say(QStringLiteral("  %1: %2   [load %3]").arg(what, spread(ms), loadAverage()));
}

// Resident memory of this process now and at its peak, in MB.
QString residentMemory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    QString rss, hwm;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QString l = QString::fromLatin1(line);
        const auto mb = [&] { return QString::number(l.section(u':', 1).trimmed().section(u' ', 0, 0).toLongLong() / 1024); };
        if (l.startsWith(QLatin1String("VmRSS:"))) rss = mb();
        if (l.startsWith(QLatin1String("VmHWM:"))) hwm = mb();
    }
    return QStringLiteral("VmRSS %1 MB, VmHWM %2 MB").arg(rss, hwm);
}

// An installation folder around the shop's main database, as the windows need it.
class Installation {
public:
    Installation(const QString& engine, const KeptShop& shop)
    {
        Paths::setHome(tmp_.path());
        install::createPatchDatabase(tmp_.filePath("buding.db"));
        install::createScratchDatabase(tmp_.filePath("temp.db"));
        dm_.setPatchFile(tmp_.filePath("buding.db"));
        dm_.setTempFile(tmp_.filePath("temp.db"));
        if (engine == QLatin1String("pg")) dm_.openMainPostgres(shop.params());
        else dm_.openMainSqlite(shop.file());
        DM = &dm_;
        AppContext = AppContextData();
        AppContext.OperatorName = "admin";
        AppContext.OperatorBranch = "总部";
    }
    ~Installation()
    {
        DM = nullptr;
        Paths::setHome(QString());
    }
    Db& main() { return dm_.ADOConnection1(); }
    QString path() const { return tmp_.path(); }

private:
    QTemporaryDir tmp_;
    TDM dm_;
};

// The 货号 typed in the searches: `count` spread over the shop's articles, or
// over its first `within` articles.
QStringList typedNumbers(Db& db, int count = 10, qint64 within = 0)
{
    qint64 articles = selectAll(db, QStringLiteral("select max(id) as n from 商品列表")).value(0, QStringLiteral("n")).toLongLong();
    if (within > 0) articles = std::min(articles, within);
    QStringList out;
    for (int n = 0; n < count; ++n)
        out << selectAll(db, QStringLiteral("select 货号 from 商品列表 where id=:id"), {{QStringLiteral("id"), (articles / count * n + 17) % articles + 1}})
                   .value(0, QStringLiteral("货号"))
                   .toString();
    return out;
}

void takingsFigure(Db& db)
{
    QVector<double> takings;
    for (int i = 0; i < 20; ++i) takings << timed([&] { mainwin::daysTakings(db); });
    figure(QStringLiteral("day's takings"), takings);
}

// The first screens: without a search the same screen seven times; with one,
// the searches of 40 货号 (each reads other rows), the first of them also
// printed on its own, as it is the first statement of its kind in the
// connection. The 货号 are spread over the first 100,000 articles, which the
// shops of every scale share, so that each scale answers the same searches.
void mainWindowFigures(Db& db, const Shop& s)
{
    StockListModel model;
    struct Case {
        const char* what;
        QString warehouse;
        std::function<QString(const QString&)> search;
    };
    const QList<Case> cases = {{"all warehouses, no search", mainwin::AllWarehouses, {}},
                               {"search of 3 characters", mainwin::AllWarehouses, [](const QString& n) { return n.mid(3, 3); }},
                               {"search of a whole 货号", mainwin::AllWarehouses, [](const QString& n) { return n; }},
                               {"one warehouse and a search", s.warehouses[3], [](const QString& n) { return n.mid(5, 3); }},
                               // Three characters in one warehouse mostly find less
                               // than a page at 100,000 articles; two fill it at every scale.
                               {"one warehouse and a search of 2 characters", s.warehouses[3],
                                [](const QString& n) { return n.mid(5, 2); }}};
    const QStringList searched = typedNumbers(db, 40, 100000);
    for (const Case& c : cases) {
        QVector<double> ms, shown;
        if (!c.search) {
            for (int i = 0; i < 7; ++i) ms << timed([&] { model.load(db, {c.warehouse, QString()}); });
        } else {
            for (const QString& number : searched) {
                ms << timed([&] { model.load(db, {c.warehouse, c.search(number)}); });
                shown << model.rowCount();
            }
        }
        figure(QStringLiteral("stock list first screen, %1").arg(QString::fromUtf8(c.what)), ms);
        // A search that finds less than a page has read all it matches.
        if (c.search)
            say(QStringLiteral("    the first of them %1 ms; rows on the screen: median %2, fewer than a page in %3 of %4")
                    .arg(ms.first(), 0, 'f', 2)
                    .arg(percentile(shown, 50))
                    .arg(std::count_if(shown.begin(), shown.end(), [&](double n) { return n < StockListModel::PageSize; }))
                    .arg(shown.size()));
    }
    QVector<double> keys;
    for (const QString& number : typedNumbers(db))
        for (int k = 1; k <= number.size(); ++k) keys << timed([&] { model.load(db, {mainwin::AllWarehouses, number.left(k)}); });
    figure(QStringLiteral("stock list, each keystroke typing 10 货号"), keys);
    model.load(db, {mainwin::AllWarehouses, QString()});
    QVector<double> scroll;
    for (int i = 0; i < 20 && model.canFetchMore({}); ++i) scroll << timed([&] { model.fetchMore({}); });
    figure(QStringLiteral("stock list, each further page while scrolling"), scroll);

    std::mt19937 rnd(3);
    QVector<double> grid;
    for (int i = 0; i < 50; ++i) {
        const qint64 id = 1 + rnd() % unsigned(s.articles);
        const QString w = i % 2 ? mainwin::AllWarehouses : s.warehouses[int(rnd() % 20u)];
        grid << timed([&] { mainwin::sizeGrid(db, id, w); });
    }
    figure(QStringLiteral("size grid of one article"), grid);
    takingsFigure(db);
}

void tillSearchFigures(Db& db)
{
    ui::Script script;
    till::TFxiaoshou_fukuan tillWindow;
    tillWindow.show();
    QVector<double> keys;
    for (const QString& number : typedNumbers(db)) {
        tillWindow.Edit1->clear();
        for (const QChar ch : number) {
            QElapsedTimer t;
            t.start();
            QTest::keyClick(tillWindow.Edit1, char(ch.unicode()));
            keys << t.nsecsElapsed() / 1e6;
        }
        if (tillWindow.DBGridEh2->model()->rowCount() < 1) say("  the till's search found nothing for " + number);
    }
    figure(QStringLiteral("till article search, each keystroke typing 10 货号"), keys);
}

void salesQueryFigures(Db& db, const Shop& s)
{
    using till::salesquery::Filter;
    using till::salesquery::View;
    till::PagedTableModel articles, sales;
    const QDate today = QDate::currentDate();
    Filter month;
    month.from = today.addDays(-29);
    month.to = today;
    const int id = s.articles / 3;
    struct Case {
        const char* what;
        std::function<void(Filter&)> set;
    };
    const QList<Case> cases = {
        {"no further filter", [](Filter&) {}},
        {"one guide", [](Filter& f) { f.guide = ShopGuides[1]; }},
        {"one member card", [](Filter& f) { f.card = QStringLiteral("V000100"); }},
        {"one cashier", [](Filter& f) { f.cashier = QStringLiteral("admin"); }},
        {"one 货号", [&](Filter& f) { f.number = s.numbers[id - 1]; }},
        {"one category", [](Filter& f) { f.category = QStringLiteral("上衣"); }},
        {"one size", [&](Filter& f) { f.size = s.sizesOfRule[s.ruleOf[id - 1]].first(); }},
        {"one colour", [&](Filter& f) { f.colour = s.coloursOfGroup[s.groupOf[id - 1]].first(); }},
        {"returns", [](Filter& f) { f.returnsOnly = true; }},
        {"every filter at once", [&](Filter& f) {
             f.guide = ShopGuides[1];
             f.cashier = QStringLiteral("admin");
             f.category = QStringLiteral("上衣");
             f.size = s.sizesOfRule[s.ruleOf[id - 1]].first();
         }},
    };
    for (const Case& c : cases) {
        Filter f = month;
        c.set(f);
        QVector<double> ms, sums, articlePage, salePage, saleSums;
        // What 查询 does: the sums and the first page of both views, and the
        // by-sale view's sums (each part timed on its own too).
        for (int i = 0; i < 5; ++i) {
            const double a = timed([&] { till::salesquery::articleSums(db, f); });
            const double b = timed([&] {
                articles.load([&db, f](const DataTable& sofar, int limit) { return till::salesquery::rows(db, View::ByArticle, f, sofar, limit); });
            });
            const double c = timed([&] {
                sales.load([&db, f](const DataTable& sofar, int limit) { return till::salesquery::rows(db, View::BySale, f, sofar, limit); });
            });
            const double d = timed([&] { till::salesquery::saleSums(db, f); });
            sums << a;
            articlePage << b;
            salePage << c;
            saleSums << d;
            ms << a + b + c + d;
        }
        figure(QStringLiteral("sales query, the last month, %1 (%2 lines on the first screen)").arg(QString::fromUtf8(c.what)).arg(articles.rowCount()), ms);
        say(QStringLiteral("    of which: sums %1 ms, first page by article %2 ms, by sale %3 ms; the by-sale sums %4 ms")
                .arg(percentile(sums, 50), 0, 'f', 1).arg(percentile(articlePage, 50), 0, 'f', 1)
                .arg(percentile(salePage, 50), 0, 'f', 1).arg(percentile(saleSums, 50), 0, 'f', 1));
    }
}

// A 3-line cash sale of articles drawn from the shop, in one warehouse.
void postOneSale(Db& db, const Shop& s, std::mt19937& rnd)
{
    QVector<till::TicketLine> lines;
    Money total;
    QSet<int> ids;
    while (ids.size() < 3) ids.insert(1 + int(rnd() % unsigned(s.articles)));
    for (int id : ids) {
        till::TicketLine l;
        l.articleId = id;
        l.name = QStringLiteral("商品%1").arg(id);
        l.category = QStringLiteral("上衣");
        const QStringList& sizes = s.sizesOfRule[s.ruleOf[id - 1]];
        const QStringList& colours = s.coloursOfGroup[s.groupOf[id - 1]];
        l.size = sizes[int(rnd() % unsigned(sizes.size()))];
        l.colour = colours[int(rnd() % unsigned(colours.size()))];
        l.listPrice = l.price = Money(50 + int(rnd() % 300));
        l.rate = Money(100);
        l.setQuantity(Money(1));
        total += l.amount;
        lines << l;
    }
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.articleId < b.articleId; });
    till::Sale sale;
    sale.warehouse = s.warehouses[0];
    sale.operatorName = QStringLiteral("admin");
    sale.payment.due = sale.payment.received = total;
    till::postSale(db, lines, sale, QDateTime::currentDateTime());
}

// Sales without a backup, then sales while the start-of-day backup runs on a
// thread of its own (as the main window runs it; --backup-pages -1 copies all
// pages in one step at the thread's own priority, as before), then sales
// without again;
// a sale every 200 ms (five busy tills), so that the day's numbers last.
void backupFigures(Db& db, const Shop& s, const Config& c, const QString& folder)
{
    std::mt19937 rnd(11);
    QVector<double> without, during;
    const auto sell = [&](QVector<double>& into) {
        const double ms = timed([&] { postOneSale(db, s, rnd); });
        into << ms;
        QThread::msleep(ms < 200 ? 200 - ulong(ms) : 0);
    };
    for (int i = 0; i < c.sales / 2; ++i) sell(without);
    std::atomic<bool> done = false;
    QString written, error;
    QElapsedTimer t;
    t.start();
    std::thread worker([&] {
        try {
            // As the main window's background backup runs it.
            if (c.backupPages > 0) backup::lowerThreadPriority();
            written = backup::run(backup::Source::of(db), QDir(folder).filePath("backup"), QDate::currentDate(), c.backupPages);
        } catch (const backup::BackupError& e) {
            error = e.text;
        }
        done = true;
    });
    while (!done) sell(during);
    worker.join();
    const double backupMs = t.nsecsElapsed() / 1e6;
    for (int i = 0; i < c.sales / 2; ++i) sell(without);
    if (!error.isEmpty()) say("  the backup failed: " + error);
    say(QStringLiteral("  backup of data.db (%1 MB) while the till sells: %2 s   [load %3]")
            .arg(QFileInfo(db.fileName()).size() >> 20)
            .arg(backupMs / 1000, 0, 'f', 1)
            .arg(loadAverage()));
    figure(QStringLiteral("3-line sale without a backup"), without);
    figure(QStringLiteral("3-line sale during the backup"), during);
    const double p95 = percentile(without, 95);
    say(QStringLiteral("  sale p95 during the backup over without: %1×").arg(p95 > 0 ? percentile(during, 95) / p95 : 0, 0, 'f', 2));
    if (!written.isEmpty()) QFile::remove(written);
}

// The memory run, in a process of its own so that the generator's peak is
// not in its figures: the main window, its stock list searched and scrolled,
// then the till searching.
int windowsMemory(const QString& engine, const Config& c)
{
    KeptShop shop(engine == QLatin1String("pg"), c.scale, c.dir, true);
    Installation inst(engine, shop);
    const QStringList numbers = typedNumbers(inst.main());
    say(QStringLiteral("  memory, before the windows: ") + residentMemory());
    ui::Script script;
    {
        TFmain w;
        w.confirmClose = false;
        w.show();
        w.FormShow();
        QCoreApplication::processEvents();
        say(QStringLiteral("  memory, main window open: ") + residentMemory());
        for (const QString& number : numbers) {
            w.Edit1->clear();
            QTest::keyClicks(w.Edit1, number);
            QCoreApplication::processEvents();
        }
        w.Edit1->clear();
        QCoreApplication::processEvents();
        auto* model = w.DBGridEh1->model();
        for (int i = 0; i < 200 && model->canFetchMore({}); ++i) {
            model->fetchMore({});
            w.DBGridEh1->scrollToBottom();
            QCoreApplication::processEvents();
        }
        say(QStringLiteral("  memory, main window searched and scrolled (%1 rows read): %2").arg(model->rowCount()).arg(residentMemory()));
        till::TFxiaoshou_fukuan tillWindow;
        tillWindow.show();
        QCoreApplication::processEvents();
        say(QStringLiteral("  memory, till open: ") + residentMemory());
        for (const QString& number : numbers) {
            tillWindow.Edit1->clear();
            QTest::keyClicks(tillWindow.Edit1, number);
        }
        say(QStringLiteral("  memory, till searched: ") + residentMemory());
    }
    return 0;
}

void run(const QString& engine, const Config& c)
{
    say(QStringLiteral("== %1, scale %2, %3 processors, load %4").arg(engine).arg(c.scale).arg(QThread::idealThreadCount()).arg(loadAverage()));
    // Kept at least until the memory run has read it.
    KeptShop shop(engine == QLatin1String("pg"), c.scale, c.dir, true);
    Shop s;
    {
        Db db;
        s = shop.open(db);
        if (c.refill) {
            // The daily summary's triggers and rows afresh, as the upgrade makes them.
            QElapsedTimer t;
            t.start();
            for (const QString& name : schema::dailySummaryTriggers(db.kind()))
                db.execRaw(db.isPostgres() ? QStringLiteral("drop function if exists %1() cascade").arg(name)
                                           : QStringLiteral("drop trigger if exists ") + name);
            for (const QString& sql : schema::dailySummary(db.kind()) + schema::fillDailySummary(db.kind())) db.execRaw(sql);
            say(QStringLiteral("  daily summary filled afresh: %1 s").arg(t.elapsed() / 1000.0, 0, 'f', 1));
        }
    }
    if (c.parts.contains("figures")) {
        Installation inst(engine, shop);
        mainWindowFigures(inst.main(), s);
        tillSearchFigures(inst.main());
        salesQueryFigures(inst.main(), s);
    } else if (c.parts.contains("query")) {
        Installation inst(engine, shop);
        takingsFigure(inst.main());
        salesQueryFigures(inst.main(), s);
    }
    if (c.parts.contains("memory")) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList args = {"--memory", engine, "--scale", QString::number(c.scale)};
        if (!c.dir.isEmpty()) args << "--dir" << c.dir;
        child.start(QCoreApplication::applicationFilePath(), args);
        child.waitForFinished(-1);
    }
    if (c.parts.contains("backup") && engine == QLatin1String("sqlite")) {
        Installation inst(engine, shop);
        backupFigures(inst.main(), s, c, inst.path());
    }
    if (!c.keep) shop.discard();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Config c;
    const auto o = options(app.arguments(), {"engine", "scale", "dir", "keep", "sales", "parts", "backup-pages", "memory", "refill"},
                           "usage: bench_scale [--engine sqlite|pg|both] [--scale F] [--dir DIR] [--keep yes] [--sales N] "
                           "[--parts figures|query,memory,backup] [--backup-pages N] [--refill yes]");
    if (!o) return 2;
    c.scale = o->value("scale", "1").toDouble();
    if (c.scale <= 0) c.scale = 1;
    c.dir = o->value("dir");
    c.keep = o->value("keep") == QLatin1String("yes");
    c.sales = std::max(2, o->value("sales", "200").toInt());
    if (o->contains("parts")) c.parts = o->value("parts").split(u',');
    c.refill = o->value("refill") == QLatin1String("yes");
    c.backupPages = o->value("backup-pages", QString::number(backup::PagesPerStep)).toInt();
    if (o->contains("memory")) {
        try {
            return windowsMemory(o->value("memory"), c);
        } catch (const DbError& e) {
            say(QStringLiteral("database error: ") + e.text);
            return 1;
        }
    }
    return runEngines(o->value("engine", "both"), [&](const QString& e) { run(e, c); });
}
