#pragma once
// The generated shop of the benchmarks (see README.md): 100,000 articles, 20
// warehouses, 1,000,000 size-stock rows and 1,000,000 sale lines over the
// past year at scale 1, from a fixed seed. Sale lines carry their article,
// unit cost and warehouse as the till writes them.
#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <benchsupport.h>
#include <dates.h>
#include <db.h>
#include <random>

namespace sd::bench {

inline QString lit(const QString& s) { return u'\'' + s + u'\''; }

struct Shop {
    int articles = 0;
    QStringList warehouses;
    QVector<QStringList> sizesOfRule, coloursOfGroup;
    QVector<int> ruleOf, groupOf;
    QStringList numbers;  // 货号 by article id - 1
};

// The generated shop: reference data, stock on all three levels, a year of sales.
inline Shop generateShop(Db& db, double scale)
{
    std::mt19937 rnd(20120917);
    const auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
    Shop s;
    s.articles = std::max(1000, int(100000 * scale));
    const int sizeRows = int(1000000 * scale), saleLines = int(1000000 * scale);
    QElapsedTimer t;
    t.start();
    Transaction tx(db);
    for (int w = 1; w <= 20; ++w) s.warehouses << QStringLiteral("仓库%1").arg(w, 2, 10, QChar('0'));
    {
        BulkInsert ins(db, "insert into 库房名称 (库房名称,所属分店)");
        for (const QString& w : s.warehouses) ins.add(QStringLiteral("(%1,'总店')").arg(lit(w)));
    }
    const QStringList sizes = {"XS", "S", "M", "L", "XL", "XXL", "3XL", "均码", "28", "29", "30", "31", "32", "33", "34"};
    const QStringList colours = {"红", "白", "黑", "灰", "蓝", "藏青", "米色", "卡其", "粉", "绿", "黄", "紫"};
    for (int r = 0; r < 6; ++r) {
        const int from = r * 2, n = 4 + r % 4;
        s.sizesOfRule << sizes.mid(from, n);
        s.coloursOfGroup << colours.mid(r, 3 + r);
    }
    {
        BulkInsert ins(db, "insert into 商品尺码 (尺码规则,尺码)");
        for (int r = 0; r < s.sizesOfRule.size(); ++r)
            for (const QString& z : s.sizesOfRule[r]) ins.add(QStringLiteral("('规则%1',%2)").arg(r).arg(lit(z)));
        BulkInsert col(db, "insert into 颜色列表 (颜色组,颜色)");
        for (int g = 0; g < s.coloursOfGroup.size(); ++g)
            for (const QString& z : s.coloursOfGroup[g]) col.add(QStringLiteral("('颜色组%1',%2)").arg(g).arg(lit(z)));
    }
    // Articles; each holds about ten size rows in two or three warehouses.
    const int perArticle = std::max(1, sizeRows / s.articles);
    BulkInsert articles(db, "insert into 商品列表 (id,货号,商品名称,商品类别,品牌,尺码规则,颜色组,零售价格,预设进价,数量)");
    BulkInsert stock(db, "insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量)");
    BulkInsert sized(db, "insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量)");
    const char* letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    for (int id = 1; id <= s.articles; ++id) {
        const int rule = pick(s.sizesOfRule.size()), group = pick(s.coloursOfGroup.size());
        s.ruleOf << rule;
        s.groupOf << group;
        const QString number = QStringLiteral("%1%2-%3").arg(QChar(letters[pick(24)])).arg(QChar(letters[pick(24)])).arg(id, 6, 10, QChar('0'));
        s.numbers << number;
        const QString name = QStringLiteral("商品%1").arg(id);
        // Combinations of warehouse, size and colour, without repeats.
        QSet<QString> keys;
        QMap<QString, int> perWarehouse;
        const int nw = 2 + pick(2);
        QStringList ws;
        while (ws.size() < nw) {
            const QString w = s.warehouses[pick(20)];
            if (!ws.contains(w)) ws << w;
        }
        const QStringList& sz = s.sizesOfRule[rule];
        const QStringList& co = s.coloursOfGroup[group];
        const int capacity = int(ws.size() * sz.size() * co.size());
        int total = 0;
        for (int k = 0; k < std::min(perArticle, capacity); ++k) {
            QString w, z, cl, key;
            do {
                w = ws[pick(ws.size())];
                z = sz[pick(sz.size())];
                cl = co[pick(co.size())];
                key = w + '|' + z + '|' + cl;
            } while (keys.contains(key));
            keys.insert(key);
            const int q = 1 + pick(12);
            perWarehouse[w] += q;
            total += q;
            sized.add(QStringLiteral("(%1,%2,%3,%4,%5)").arg(id).arg(lit(z), lit(cl), lit(w)).arg(q));
        }
        for (auto it = perWarehouse.cbegin(); it != perWarehouse.cend(); ++it)
            stock.add(QStringLiteral("(%1,%2,%3,%4,%5)").arg(id).arg(lit(it.key()), lit(name), lit(number)).arg(it.value()));
        articles.add(QStringLiteral("(%1,%2,%3,'上衣','青禾','规则%4','颜色组%5',%6,%7,%8)")
                         .arg(id)
                         .arg(lit(number), lit(name))
                         .arg(rule)
                         .arg(group)
                         .arg(50 + pick(500))
                         .arg(20 + pick(200))
                         .arg(total));
    }
    articles.flush();
    stock.flush();
    sized.flush();
    say(QStringLiteral("  articles and stock: %1 s").arg(t.elapsed() / 1000.0, 0, 'f', 1));

    // A year of retail sales, about 2.5 lines per ticket, the newest today.
    BulkInsert heads(db, "insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,操作员,折后金额,现金收入,账户支付,代金卷,信用卡收取,交班完毕)");
    BulkInsert lines(db, "insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,条形码,计量单位,商品类别,尺码,颜色,销售价,数量,"
                        "金额合计,利润,可退数量,打折,商品编码,成本价,库房名称)");
    const QDate today = QDate::currentDate();
    int written = 0;
    for (int dayBack = 364; dayBack >= 0 && written < saleLines; --dayBack) {
        const QDate day = today.addDays(-dayBack);
        const int dayLines = (saleLines - written) / (dayBack + 1);
        int seq = 0, dayWritten = 0;
        while (dayWritten < dayLines) {
            const QString body = Dates::body(day) + QStringLiteral("%1").arg(++seq, 4, 10, QChar('0'));
            const QString at = Dates::moment(QDateTime(day, QTime(9, 0).addSecs(seq * 10 % 43200)));
            const int n = std::min(1 + pick(4), dayLines - dayWritten);
            int sum = 0;
            for (int l = 0; l < n; ++l) {
                const int id = 1 + pick(s.articles);
                const int price = 50 + pick(300), qty = 1 + pick(2) * pick(3);
                sum += price * qty;
                lines.add(QStringLiteral("(%1,'零售',%2,'admin',%3,'','套','上衣',%4,%5,%6,%7,%8,%8,%7,1,%9,%10,%11)")
                              .arg(lit(body), lit(at), lit(QStringLiteral("商品%1").arg(id)),
                                   lit(s.sizesOfRule[s.ruleOf[id - 1]].first()), lit(s.coloursOfGroup[s.groupOf[id - 1]].first()))
                              .arg(price)
                              .arg(qty)
                              .arg(price * qty)
                              .arg(id)
                              .arg(price * 45 / 100)
                              .arg(lit(s.warehouses[id % 20])));
            }
            heads.add(QStringLiteral("(%1,%2,'零售',%3,'admin',%4,%4,0,0,0,'否')").arg(lit("LS" + body), lit(body), lit(at)).arg(sum));
            dayWritten += n;
        }
        written += dayWritten;
    }
    heads.flush();
    lines.flush();
    tx.commit();
    db.execRaw("analyze");
    say(QStringLiteral("  with a year of sales: %1 s (%2 sale lines)").arg(t.elapsed() / 1000.0, 0, 'f', 1).arg(written));
    return s;
}

}  // namespace sd::bench
