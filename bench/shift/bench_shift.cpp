// X and Z reports of a shift of 5,000 sales (among a year of closed ones),
// beside the shift's tender sums through sqlite3 and libpq.
//
//   bench_shift [--engine sqlite|pg|both] [--sales N] [--past N] [--dir DIR]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchsupport.h>
#include <install.h>
#include <rawquery.h>
#include <shift.h>

using namespace sd;
using namespace sd::bench;

namespace {

const till::shift::Who Who{QStringLiteral("收银1"), QStringLiteral("admin")};

// The tender sums of the open shift, as the X report runs them.
const QString TenderSql = QStringLiteral(
    "select 销售支付.方式,count(*),sum(销售支付.金额) from 销售总表 join 销售支付 on 销售支付.销售单号=销售总表.销售单号 "
    "where 销售总表.销售类型<>'批发' and 销售总表.交班完毕='否' and 销售总表.操作员=%1 and (销售总表.工作站=%2 or "
    "销售总表.工作站 is null) group by 销售支付.方式");

// `open` sales of this shift and `past` closed ones, each with one or two tenders.
void generate(Db& db, int open, int past)
{
    BulkInsert head(db, "insert into 销售总表 (销售辅助单号,销售单号,操作员,日期时间,折后金额,现金收入,销售类型,交班完毕,会员卡号,获取积分,工作站,交班编号)");
    BulkInsert pay(db, "insert into 销售支付 (销售单号,方式,金额)");
    const QStringList ways{QStringLiteral("现金"), QStringLiteral("微信"), QStringLiteral("支付宝")};
    for (int i = 0; i < open + past; ++i) {
        const bool closed = i < past;
        const QDate d = QDate::currentDate().addDays(closed ? -1 - i / 400 : 0);
        const QString body = Dates::body(d) + QStringLiteral("%1").arg(i % 10000, 5, 10, QChar('0'));
        head.add(QStringLiteral("('%1','LS%1','admin','%2 10:00:00',120,%3,'零售','%4','',0,'收银1',%5)")
                     .arg(body, Dates::day(d), i % 3 == 0 ? QStringLiteral("100") : QStringLiteral("0"),
                          closed ? QStringLiteral("是") : QStringLiteral("否"),
                          closed ? QStringLiteral("'P%1'").arg(i / 400) : QStringLiteral("null")));
        pay.add(QStringLiteral("('LS%1','%2',100)").arg(body, ways[i % 3]));
        pay.add(QStringLiteral("('LS%1','信用卡',20)").arg(body));
    }
}

double timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

void run(const QString& engine, int sales, int past, const QString& dir)
{
    say(QStringLiteral("== %1: a shift of %2 sales among %3 closed ones").arg(engine).arg(sales).arg(past));
    QTemporaryDir tmp(dir.isEmpty() ? QDir::tempPath() + "/bench_shift-XXXXXX" : dir + "/bench_shift-XXXXXX");
    const bool pg = engine == QLatin1String("pg");
    std::unique_ptr<PgBenchDatabase> pgDb;
    Db db;
    if (pg) {
        pgDb = std::make_unique<PgBenchDatabase>("bench_shift");
        db.openPostgres(pgDb->params());
    } else {
        db.openSqlite(tmp.filePath("data.db"));
    }
    install::createMainSchema(db);
    generate(db, sales, past);
    db.execRaw(QStringLiteral("analyze"));

    std::unique_ptr<RawQuery> raw;
    if (pg) raw = std::make_unique<RawPgQuery>(pgDb->params(), TenderSql.arg(QStringLiteral("$1"), QStringLiteral("$2")));
    else raw = std::make_unique<RawSqliteQuery>(tmp.filePath("data.db"), TenderSql.arg(QStringLiteral("?1"), QStringLiteral("?2")));

    QVector<double> ours, theirs;
    for (int i = 0; i < 12; ++i) {
        ours << timed([&] { till::shift::xReport(db, Who, QDateTime::currentDateTime()); });
        theirs << timed([&] { raw->run({Who.operatorName, Who.workstation}); });
    }
    ours.remove(0, 2);
    theirs.remove(0, 2);
    say(QStringLiteral("  X report: ") + versusRaw(ours, theirs));

    // Z: close, then open the same sales again for the next turn.
    QVector<double> z;
    for (int i = 0; i < 5; ++i) {
        z << timed([&] { till::shift::zReport(db, Who, Money(0), QDateTime::currentDateTime()); });
        db.execRaw(QStringLiteral("update 销售总表 set 交班完毕='否',交班编号=null where 交班编号 like 'JB2%'"));
        db.execRaw(QStringLiteral("delete from 交班明细"));
        db.execRaw(QStringLiteral("delete from 交班记录"));
        // A real close stamps rows written once; clear what the reopening left behind.
        if (pg) db.execRaw(QStringLiteral("vacuum analyze 销售总表"));
    }
    std::sort(z.begin(), z.end());
    say(QStringLiteral("  Z report (marks %1 sales, sums them, writes the record): median %2 ms, worst %3 ms")
            .arg(sales).arg(z[z.size() / 2], 0, 'f', 2).arg(z.last(), 0, 'f', 2));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto o = options(app.arguments(), {"engine", "sales", "past", "dir"},
                           "usage: bench_shift [--engine sqlite|pg|both] [--sales N] [--past N] [--dir DIR]");
    if (!o) return 2;
    const int sales = std::max(1, o->value("sales", "5000").toInt());
    const int past = std::max(0, o->value("past", "100000").toInt());
    return runEngines(o->value("engine", "both"), [&](const QString& e) { run(e, sales, past, o->value("dir")); });
}
