#include "Uxiaoshou_chaxun.h"

#include "sale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <Udm.h>
#include <dates.h>
#include <grid.h>
#include <reportpreview.h>
#include <reporttable.h>
#include <tenders.h>
#include <ui.h>
#include <xlsx.h>

namespace sd::till {

namespace salesquery {

namespace {

const QString ArticleFields = QStringLiteral(
    "品名,条形码,计量单位,销售价,销售单号,数量,金额合计,操作员,日期时间,打折,利润,可退数量,销售类型,商品类别,尺码,颜色");
// The by-sale view adds, after the columns of the header, the sale's mobile
// tenders from 销售支付: their sum and their names.
// A return or exchange at the till names its original sale last.
const QString SaleFields = QStringLiteral("销售单号,现金收入,账户支付,代金卷,信用卡收取,日期时间,操作员,移动支付,移动支付方式,原销售单号");

// The condition on 销售支付.方式 that keeps the mobile tenders.
QString mobileTender()
{
    return QStringLiteral("销售支付.方式 not in ('") + tenders::fixedTenders().join(QStringLiteral("','")) + QStringLiteral("')");
}

QString saleSelectList(Db& db)
{
    const QString mobile = QStringLiteral(" from 销售支付 where 销售支付.销售单号=销售总表.销售单号 and ") + mobileTender();
    const QString names = db.isPostgres() ? QStringLiteral("string_agg(distinct 方式,'+')") : QStringLiteral("group_concat(distinct 方式)");
    return QStringLiteral("销售单号,现金收入,账户支付,代金卷,信用卡收取,日期时间,操作员,(select sum(金额)") + mobile
           + QStringLiteral(") as 移动支付,(select ") + names + mobile + QStringLiteral(") as 移动支付方式,原销售单号");
}
const QStringList NumberFields = {QStringLiteral("销售价"),   QStringLiteral("数量"),     QStringLiteral("金额合计"),
                                  QStringLiteral("打折"),     QStringLiteral("利润"),     QStringLiteral("可退数量"),
                                  QStringLiteral("现金收入"), QStringLiteral("账户支付"), QStringLiteral("代金卷"),
                                  QStringLiteral("信用卡收取"), QStringLiteral("移动支付")};

// The value of 销售明细表.销售单号 that belongs to a 销售总表 row: retail lines
// carry the number body (销售辅助单号), wholesale lines the whole number.
// Qualified, as it also stands inside a subquery on 销售明细表.
const QString LineKey = QStringLiteral(
    "case when 销售总表.销售类型='零售' then 销售总表.销售辅助单号 else 销售总表.销售单号 end");

// The sales whose lines carry a key of `keys` (a select of 销售明细表.销售单号
// over the lines d): the retail headers by their number body, the others by
// their number, as LineKey pairs them.
QString salesOfLines(const QString& keys)
{
    return QStringLiteral(" and 销售单号 in (select h.销售单号 from 销售总表 h where h.销售类型='零售' and h.销售辅助单号 in (")
           + keys + QStringLiteral(") union all select h.销售单号 from 销售总表 h where (h.销售类型 is null or h.销售类型<>'零售') "
                                   "and h.销售单号 in (") + keys + QStringLiteral("))");
}

// The 临时单号 values the provisional filter's text may stand for.
QStringList provisionalNumbers(const Filter& f)
{
    const QStringList numbers = provisionalCandidates(f.provisional.value_or(QString()));
    return numbers.isEmpty() ? QStringList{QString()} : numbers;
}

// The checked filters, in their order. The member card is kept on the sale
// header, so the by-article view finds its lines through it; the guide is
// kept on the line too (triggers keep it equal to its header's). The by-sale
// view lists the sales with a matching line: its returns are the sales that
// have a line of negative quantity.
QString conditions(View v, const Filter& f)
{
    const bool byArticle = v == View::ByArticle;
    QString s;
    if (f.from && f.to) s += QStringLiteral(" and 日期时间 between :sj1 and :sj2");
    // Few lines are returns and few carry one article name (their own
    // indexes find them): the by-sale view takes its sales from those lines.
    // Other line filters match most lines, and there the by-sale view tries
    // each sale in its order and stops at the page.
    if (f.returnsOnly)
        s += byArticle ? QStringLiteral(" and 数量<0")
                       : salesOfLines(QStringLiteral("select d.销售单号 from 销售明细表 d where d.数量<0"));
    const auto throughHeader = [&](const QString& condition, const QString& key) {
        return byArticle ? QStringLiteral(" and ") + key + QStringLiteral(" in (select ") + LineKey
                               + QStringLiteral(" from 销售总表 where ") + condition + u')'
                         : QStringLiteral(" and ") + condition;
    };
    if (f.guide) s += QStringLiteral(" and 导购员=:导购员");
    // A member's sales are few, and their lines looked up by the index of 销售单号.
    if (f.card) s += throughHeader(QStringLiteral("会员卡号=:会员卡号"), QStringLiteral("销售单号"));
    // The provisional number as typed, or as its receipt printed it.
    if (f.provisional) {
        QStringList names;
        for (qsizetype i = 0; i < provisionalNumbers(f).size(); ++i) names << QStringLiteral(":临时单号%1").arg(i);
        s += throughHeader(QStringLiteral("临时单号 in (") + names.join(u',') + u')', QStringLiteral("销售单号"));
    }
    // Lines and headers both carry the cashier.
    if (f.cashier) s += QStringLiteral(" and 操作员=:操作员");
    // Conditions on the lines: the by-sale view lists the sales with such a line.
    QString line;
    if (f.number) line += QStringLiteral(" and 品名 in (select 商品名称 from 商品列表 where 货号=:货号)");
    if (f.category) line += QStringLiteral(" and 商品类别=:商品类别");
    if (f.size) line += QStringLiteral(" and 尺码=:尺码");
    if (f.colour) line += QStringLiteral(" and 颜色=:颜色");
    if (line.isEmpty() || byArticle) return s + line;
    if (f.number) return s + salesOfLines(QStringLiteral("select d.销售单号 from 销售明细表 d where 1=1") + line);
    return s + QStringLiteral(" and exists (select 1 from 销售明细表 d where d.销售单号=") + LineKey + line + u')';
}

void bindFilter(Query& q, const Filter& f)
{
    if (f.from && f.to) {
        q.bind(QStringLiteral("sj1"), Dates::day(*f.from));
        // The start of the day after; the last day of the calendar has none.
        const QDate next = f.to->addDays(1);
        q.bind(QStringLiteral("sj2"), next.year() > 9999 ? Dates::day(*f.to) + QStringLiteral(" 23:59:59") : Dates::day(next));
    }
    if (f.guide) q.bind(QStringLiteral("导购员"), *f.guide);
    if (f.card) q.bind(QStringLiteral("会员卡号"), *f.card);
    if (f.provisional) {
        const QStringList numbers = provisionalNumbers(f);
        for (qsizetype i = 0; i < numbers.size(); ++i) q.bind(QStringLiteral("临时单号%1").arg(i), numbers[i]);
    }
    if (f.cashier) q.bind(QStringLiteral("操作员"), *f.cashier);
    if (f.number) q.bind(QStringLiteral("货号"), *f.number);
    if (f.category) q.bind(QStringLiteral("商品类别"), *f.category);
    if (f.size) q.bind(QStringLiteral("尺码"), *f.size);
    if (f.colour) q.bind(QStringLiteral("颜色"), *f.colour);
}

// The dimension and value of the daily summary (销售日汇总) that hold a view's
// sums under `f`: a period of whole days or none, and at most one filter the
// summary keeps (the by-article view: returns, guide, cashier, category, size
// or colour; the by-sale view: cashier, guide, or the sales with a line of a
// category, size or colour). Other filters read the rows.
std::optional<std::pair<QString, QString>> summaryKey(View v, const Filter& f)
{
    if (f.card || f.provisional || f.number) return std::nullopt;
    QList<std::pair<QString, QString>> keys;
    if (v == View::ByArticle) {
        if (f.returnsOnly) keys.append({QStringLiteral("退货"), QString()});
        if (f.cashier) keys.append({QStringLiteral("操作员"), *f.cashier});
        if (f.category) keys.append({QStringLiteral("商品类别"), *f.category});
        if (f.size) keys.append({QStringLiteral("尺码"), *f.size});
        if (f.colour) keys.append({QStringLiteral("颜色"), *f.colour});
    } else {
        if (f.returnsOnly) return std::nullopt;
        if (f.cashier) keys.append({QStringLiteral("操作员"), *f.cashier});
        if (f.category) keys.append({QStringLiteral("单含商品类别"), *f.category});
        if (f.size) keys.append({QStringLiteral("单含尺码"), *f.size});
        if (f.colour) keys.append({QStringLiteral("单含颜色"), *f.colour});
    }
    if (f.guide) keys.append({QStringLiteral("导购员"), *f.guide});
    if (keys.size() > 1) return std::nullopt;
    return keys.isEmpty() ? std::pair{QStringLiteral("全部"), QString()} : keys.first();
}

bool hasIndex(Db& db, const QString& name)
{
    return selectAll(db, QStringLiteral("select 1 from sqlite_master where type='index' and name=:n"), {{QStringLiteral("n"), name}})
               .size() > 0;
}

// The lines as the by-article view reads them under `f`. SQLite's planner,
// without statistics, sees the returned lines' partial index as no better
// than the covering index of 日期时间 and reads the whole period: the returns
// name it, where the installation has it.
QString articleSource(Db& db, const Filter& f)
{
    const QString returns = QStringLiteral("销售明细表_退货");
    if (f.returnsOnly && !db.isPostgres() && hasIndex(db, returns)) return QStringLiteral("销售明细表 indexed by ") + returns;
    return QStringLiteral("销售明细表");
}

// The sums of `columns` over a view's rows under `f`: the daily summary's
// rows where `summary` selects them (its rows of the period's days are
// added), else, and for the edge of the period, `rowsSql` over the rows
// themselves (with the filter's parameters).
QMap<QString, Money> summedOrRows(Db& db, View v, const Filter& f, const QStringList& columns, const QString& rowsSql,
                                  const std::optional<std::pair<QString, QVariantMap>>& summary)
{
    QStringList sums;
    for (const QString& c : columns) sums << QStringLiteral("sum(%1) as %1").arg(c);
    QMap<QString, Money> out;
    const auto add = [&](Query& q) {
        q.open();
        for (const QString& c : columns) out[c] += q.money(c);
    };
    Query q(db);
    if (!summary) {
        q.setSql(rowsSql);
        bindFilter(q, f);
        add(q);
        return out;
    }
    q.setSql(QStringLiteral("select ") + sums.join(u',') + QStringLiteral(" from 销售日汇总 where ") + summary->first
             + (f.from ? QStringLiteral(" and 日期 between :d1 and :d2") : QString()));
    for (auto it = summary->second.begin(); it != summary->second.end(); ++it) q.bind(it.key(), it.value());
    if (f.from) {
        q.bind(QStringLiteral("d1"), Dates::day(*f.from));
        q.bind(QStringLiteral("d2"), Dates::day(*f.to));
    }
    add(q);
    // The period's "between" also takes the rows stamped at the very start of
    // the day after it, which the summary keeps under that day.
    // Such rows are rare: a cheap look for any first spares the filter's own
    // statement, which PostgreSQL takes milliseconds to plan with a line filter.
    const QDate next = f.from ? f.to->addDays(1) : QDate();
    if (next.isValid() && next.year() <= 9999) {
        // The table itself: a named index of the filter's own could not serve this look.
        q.setSql(QStringLiteral("select 1 from ") + (v == View::ByArticle ? QStringLiteral("销售明细表") : QStringLiteral("销售总表"))
                 + QStringLiteral(" where 日期时间 between :t1 and :t2 limit 1"));
        q.bind(QStringLiteral("t1"), Dates::day(next));
        q.bind(QStringLiteral("t2"), Dates::day(next));
        q.open();
        if (q.eof()) return out;
        q.setSql(rowsSql);
        bindFilter(q, f);
        q.bind(QStringLiteral("sj1"), Dates::day(next));
        add(q);
    }
    return out;
}

// The sums of `columns` over a view's rows under `f`: from the daily summary
// where it holds them, else from the rows themselves (销售明细表 or 销售总表).
QMap<QString, Money> viewSums(Db& db, View v, const Filter& f, const QStringList& columns)
{
    QStringList sums;
    for (const QString& c : columns) sums << QStringLiteral("sum(%1) as %1").arg(c);
    const QString table = v == View::ByArticle ? articleSource(db, f) : QStringLiteral("销售总表");
    const QString rowsSql = QStringLiteral("select ") + sums.join(u',') + QStringLiteral(" from ") + table
                            + QStringLiteral(" where 1=1") + conditions(v, f);
    std::optional<std::pair<QString, QVariantMap>> summary;
    if (const auto key = summaryKey(v, f))
        summary = {QStringLiteral("维度=:维度 and 值=:值"), {{QStringLiteral("维度"), key->first}, {QStringLiteral("值"), key->second}}};
    return summedOrRows(db, v, f, columns, rowsSql, summary);
}

// The sum of the by-sale view's 移动支付 column: the mobile tenders of
// 销售支付 of the sales listed. The daily summary keeps the tenders per day
// for all sales only (维度 支付方式); under any other filter they are added
// up from the sales' own rows of 销售支付.
Money mobileSum(Db& db, const Filter& f)
{
    const QString rowsSql = QStringLiteral("select sum(金额) as 金额 from 销售支付 where ") + mobileTender()
                            + QStringLiteral(" and 销售单号 in (select 销售单号 from 销售总表 where 1=1") + conditions(View::BySale, f)
                            + u')';
    std::optional<std::pair<QString, QVariantMap>> summary;
    const auto key = summaryKey(View::BySale, f);
    if (key && key->first == QStringLiteral("全部"))
        summary = {QStringLiteral("维度='支付方式' and ") + mobileTender().replace(QStringLiteral("销售支付.方式"), QStringLiteral("值")),
                   {}};
    return summedOrRows(db, View::BySale, f, {QStringLiteral("金额")}, rowsSql, summary).value(QStringLiteral("金额"));
}

// How many of the newest lines (of the guide, with one) the first page of the
// by-article view tries before it reads the period through its index.
constexpr int NewestWalk = 10000;

// The rows of the by-article view among the NewestWalk newest lines (with a
// guide, the guide's newest lines), newest first, at most `limit`: when there
// are `limit` of them they are exactly the view's first page, as every line
// left out is older than them all.
// The walk goes back from the newest line and stops at the page's end. On
// SQLite by 编号 itself, or the guide's index of 编号, from the NewestWalk-th
// newest 编号 up, both named (else statistics, or a range of 日期时间, can draw
// the planner to the period's index and a sort of all its lines); PostgreSQL
// walks the same index back under a limit of NewestWalk.
DataTable newestLines(Db& db, const Filter& f, int limit)
{
    const QString guideWalk = QStringLiteral("销售明细表_导购员编号");
    const QString guide = f.guide ? QStringLiteral(" where 导购员=:导购员") : QString();
    QString walk;
    if (!db.isPostgres() && (!f.guide || hasIndex(db, guideWalk))) {
        const QString lines = QStringLiteral("销售明细表 ") + (f.guide ? QStringLiteral("indexed by ") + guideWalk : QStringLiteral("not indexed"));
        walk = QStringLiteral("select 编号 from ") + lines + QStringLiteral(" where 编号>=coalesce((select 编号 from ") + lines + guide
               + QStringLiteral(" order by 编号 desc limit 1 offset %1),-9223372036854775807)").arg(NewestWalk - 1);
    } else {
        // What the walk's filters compare (a 货号 and the returns do not walk),
        // all in the guide's index.
        walk = QStringLiteral("select 编号 from (select 编号,销售单号,日期时间,操作员,导购员,商品类别,尺码,颜色 from 销售明细表")
               + guide + QStringLiteral(" order by 编号 desc limit %1) 新 where 1=1").arg(NewestWalk);
    }
    Query q(db);
    q.setSql(QStringLiteral("select ") + ArticleFields + QStringLiteral(",编号 from 销售明细表 where 编号 in (") + walk
             + conditions(View::ByArticle, f) + QStringLiteral(" order by 编号 desc limit %1) order by 编号 desc").arg(limit));
    bindFilter(q, f);
    q.open();
    return q.fetchAll();
}

}  // namespace

QStringList fields(View v) { return (v == View::ByArticle ? ArticleFields : SaleFields).split(u','); }

QStringList periods()
{
    return {QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("本周"), QStringLiteral("本月"), QStringLiteral("上月")};
}

std::optional<std::pair<QDate, QDate>> period(const QString& name, const QDate& today)
{
    const QDate monthStart(today.year(), today.month(), 1);
    if (name == QStringLiteral("今天")) return std::pair{today, today};
    if (name == QStringLiteral("昨天")) return std::pair{today.addDays(-1), today.addDays(-1)};
    if (name == QStringLiteral("本周")) return std::pair{today.addDays(1 - today.dayOfWeek()), today};
    if (name == QStringLiteral("本月")) return std::pair{monthStart, today};
    if (name == QStringLiteral("上月")) return std::pair{monthStart.addMonths(-1), monthStart.addDays(-1)};
    return std::nullopt;
}

const QStringList& tenderFields()
{
    static const QStringList t = {QStringLiteral("现金收入"), QStringLiteral("账户支付"), QStringLiteral("代金卷"),
                                  QStringLiteral("信用卡收取")};
    return t;
}

const QStringList& saleSumFields()
{
    static const QStringList t = tenderFields() + QStringList{MobileField};
    return t;
}

QMap<QString, Money> saleSums(Db& db, const Filter& f)
{
    QMap<QString, Money> out = viewSums(db, View::BySale, f, tenderFields());
    out.insert(MobileField, mobileSum(db, f));
    return out;
}

DataTable rows(Db& db, View v, const Filter& f, const DataTable& after, int limit)
{
    const bool byArticle = v == View::ByArticle;
    const bool next = after.size() > 0;
    const QString page = limit > 0 ? QStringLiteral(" limit %1").arg(limit) : QString();
    QString sql;
    // A 货号 and the returns have indexes of their own that find the period's
    // few matching lines at once.
    const bool indexed = f.number || f.returnsOnly;
    if (byArticle && f.from && !next && limit > 0 && !indexed) {
        // The first page of a period that reaches the newest lines: the
        // newest lines of the shop, walked back from the last 编号 (their
        // pages lie at the table's end), hold it when their matches fill it.
        const DataTable walked = newestLines(db, f, limit);
        if (walked.size() == limit) return walked;
    }
    if (byArticle) {
        // The page's 编号 come from the index of 日期时间 alone (it holds 编号 and
        // the summed columns); only the rows of the page are read whole. With a
        // period, sorting the period's 编号 ("+0": not in key order) beats walking
        // the key back from the newest line to a month long past.
        const QString key = f.from ? QStringLiteral("编号+0") : QStringLiteral("编号");
        sql = QStringLiteral("select ") + ArticleFields + QStringLiteral(",编号 from 销售明细表 where 编号 in (select 编号 from ")
              + articleSource(db, f) + QStringLiteral(" where 1=1") + conditions(v, f)
              + (next ? QStringLiteral(" and 编号<:k1") : QString()) + QStringLiteral(" order by ") + key + QStringLiteral(" desc") + page + QStringLiteral(") order by 编号 desc");
    } else {
        // Pages follow each other by the ordering key of the last row read.
        sql = QStringLiteral("select ") + saleSelectList(db) + QStringLiteral(" from 销售总表 where 1=1") + conditions(v, f)
              + (next ? QStringLiteral(" and 日期时间>=:k1 and (日期时间>:k1 or 销售单号>:k2)") : QString())
              + QStringLiteral(" order by 日期时间,销售单号") + page;
    }
    Query q(db);
    q.setSql(sql);
    bindFilter(q, f);
    if (next) {
        const int last = after.size() - 1;
        if (byArticle) {
            q.bind(QStringLiteral("k1"), after.value(last, QStringLiteral("编号")));
        } else {
            q.bind(QStringLiteral("k1"), after.value(last, QStringLiteral("日期时间")));
            q.bind(QStringLiteral("k2"), after.value(last, QStringLiteral("销售单号")));
        }
    }
    q.open();
    return q.fetchAll();
}

Sums articleSums(Db& db, const Filter& f)
{
    const QMap<QString, Money> s = viewSums(db, View::ByArticle, f, {QStringLiteral("金额合计"), QStringLiteral("利润")});
    return {s.value(QStringLiteral("金额合计")), s.value(QStringLiteral("利润"))};
}

void exportView(Db& db, View v, const Filter& f, const QString& path)
{
    const QStringList heads = fields(v);
    const DataTable t = rows(db, v, f);
    QList<QList<QVariant>> out;
    out.reserve(t.size());
    QVector<int> cols;
    for (const QString& h : heads) cols << t.column(h);
    for (const auto& r : t.rows) {
        QList<QVariant> row;
        row.reserve(heads.size());
        for (int i = 0; i < heads.size(); ++i) {
            const QVariant& value = r[cols[i]];
            if (value.isNull()) row << QVariant();
            else if (NumberFields.contains(heads[i])) row << QVariant::fromValue(Money::fromVariant(value));
            else row << DataTableModel::displayText(value, false);  // texts, dates as shown
        }
        out << row;
    }
    xlsx::writeSheet(path, heads, out);
}

}  // namespace salesquery

using salesquery::View;

TFxiaoshou_chaxun::TFxiaoshou_chaxun(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFxiaoshou_chaxun"));
    setWindowTitle(QStringLiteral("销售查询"));
    setWindowState(Qt::WindowMaximized);

    auto* lay = new QVBoxLayout(this);
    auto* panel = new QHBoxLayout;
    lay->addLayout(panel);
    const auto named = [](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    CheckBox1 = named(new QCheckBox(QStringLiteral("时间从"), this), "CheckBox1");
    dp1 = named(new QDateEdit(this), "dp1");
    dp2 = named(new QDateEdit(this), "dp2");
    for (QDateEdit* d : {dp1, dp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    CheckBox2 = named(new QCheckBox(QStringLiteral("退货"), this), "CheckBox2");
    CheckBox4 = named(new QCheckBox(QStringLiteral("导购员"), this), "CheckBox4");
    ComboBox2 = named(new QComboBox(this), "ComboBox2");
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    ComboBox2->setMinimumWidth(100);
    CheckBox6 = named(new QCheckBox(QStringLiteral("会员卡"), this), "CheckBox6");
    Edit1 = named(new QLineEdit(this), "Edit1");
    Button1 = named(new QPushButton(QStringLiteral("查询"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("导出到excel"), this), "Button2");
    Button3 = named(new QPushButton(QStringLiteral("打印"), this), "Button3");
    ComboBox3 = named(new QComboBox(this), "ComboBox3");
    ComboBox3->addItem(QStringLiteral("快速选择"));
    ComboBox3->addItems(salesquery::periods());
    const auto check = [&](const QString& caption, const char* name) { return named(new QCheckBox(caption, this), name); };
    const auto combo = [&](const char* name) {
        auto* cb = named(new QComboBox(this), name);
        cb->setEditable(true);
        cb->setInsertPolicy(QComboBox::NoInsert);
        cb->setMinimumWidth(90);
        return cb;
    };
    const auto edit = [&](const char* name) {
        auto* e = named(new QLineEdit(this), name);
        e->setMaximumWidth(90);
        return e;
    };
    CheckBox7 = check(QStringLiteral("操作员"), "CheckBox7");
    ComboBox4 = combo("ComboBox4");
    CheckBox8 = check(QStringLiteral("货号"), "CheckBox8");
    Edit2 = edit("Edit2");
    CheckBox9 = check(QStringLiteral("类别"), "CheckBox9");
    ComboBox5 = combo("ComboBox5");
    CheckBox10 = check(QStringLiteral("尺码"), "CheckBox10");
    Edit3 = edit("Edit3");
    CheckBox11 = check(QStringLiteral("颜色"), "CheckBox11");
    Edit4 = edit("Edit4");
    CheckBox12 = check(QStringLiteral("临时单号"), "CheckBox12");
    Edit5 = edit("Edit5");
    Edit5->setMaximumWidth(140);
    panel->addWidget(CheckBox1);
    panel->addWidget(dp1);
    panel->addWidget(new QLabel(QStringLiteral("到"), this));
    panel->addWidget(dp2);
    panel->addWidget(ComboBox3);
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox2, CheckBox4, ComboBox2, CheckBox6, Edit1, Button1, Button2, Button3})
        panel->addWidget(w);
    panel->addStretch();
    auto* more = new QHBoxLayout;
    lay->addLayout(more);
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox7, ComboBox4, CheckBox8, Edit2, CheckBox9, ComboBox5, CheckBox10,
                                                       Edit3, CheckBox11, Edit4, CheckBox12, Edit5})
        more->addWidget(w);
    more->addStretch();

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    ADOQuery2 = new PagedTableModel(this);
    ADOQuery1 = new PagedTableModel(this);
    const QStringList saleFields = salesquery::fields(View::BySale);
    DBGridEh2 = named(makeGrid(ADOQuery2, saleFields, saleFields), "DBGridEh2");
    const QStringList articleFields = {
        QStringLiteral("销售单号"), QStringLiteral("品名"),     QStringLiteral("条形码"),   QStringLiteral("计量单位"),
        QStringLiteral("销售价"),   QStringLiteral("数量"),     QStringLiteral("可退数量"), QStringLiteral("打折"),
        QStringLiteral("金额合计"), QStringLiteral("利润"),     QStringLiteral("操作员"),   QStringLiteral("日期时间"),
        QStringLiteral("商品类别"), QStringLiteral("尺码"),     QStringLiteral("颜色")};
    QStringList titles = articleFields;
    titles[3] = QStringLiteral("单位");
    titles[7] = QStringLiteral("打折%");
    titles[8] = QStringLiteral("销售额");
    auto* articlePage = new QWidget(this);
    auto* articleLay = new QVBoxLayout(articlePage);
    articleLay->setContentsMargins(0, 0, 0, 0);
    DBGridEh1 = named(makeGrid(ADOQuery1, articleFields, titles), "DBGridEh1");
    articleLay->addWidget(DBGridEh1);
    Footer1 = named(new QLabel(articlePage), "Footer1");
    articleLay->addWidget(Footer1);
    auto* salePage = new QWidget(this);
    auto* saleLay = new QVBoxLayout(salePage);
    saleLay->setContentsMargins(0, 0, 0, 0);
    saleLay->addWidget(DBGridEh2);
    Footer2 = named(new QLabel(salePage), "Footer2");
    saleLay->addWidget(Footer2);
    PageControl1->addTab(salePage, QStringLiteral("按订单"));
    PageControl1->addTab(articlePage, QStringLiteral("按商品"));
    PageControl1->setCurrentIndex(1);
    lay->addWidget(PageControl1, 1);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
}

void TFxiaoshou_chaxun::ComboBox3Change()
{
    const auto days = salesquery::period(ComboBox3->currentText(), QDate::currentDate());
    if (!days) return;
    dp1->setDate(days->first);
    dp2->setDate(days->second);
    CheckBox1->setChecked(true);
}

QTableView* TFxiaoshou_chaxun::makeGrid(PagedTableModel* model, const QStringList& fields, const QStringList& titles)
{
    QStringList numbers;
    for (const QString& f : fields)
        if (salesquery::NumberFields.contains(f)) numbers << f;
    model->setColumns(fields, titles, numbers);
    auto* v = new QTableView(this);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->setDefaultSectionSize(22);
    return v;
}

void TFxiaoshou_chaxun::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFxiaoshou_chaxun::FormShow()
{
    dp1->setDate(QDate::currentDate());
    dp2->setDate(QDate::currentDate());
    ComboBox3->setCurrentIndex(0);
    ADOQuery1->clear();
    shownArticles_.reset();
    Footer1->clear();
    Footer2->clear();
    ui::guarded([this] {
        const auto fill = [](QComboBox* box, const QString& sql, const QString& column) {
            const DataTable t = selectAll(DM->ADOConnection1(), sql);
            box->clear();
            for (int r = 0; r < t.size(); ++r) box->addItem(t.value(r, column).toString());
        };
        fill(ComboBox2, QStringLiteral("select * from 导购员"), QStringLiteral("姓名"));
        fill(ComboBox4, QStringLiteral("select 用户 from 登陆 order by 用户"), QStringLiteral("用户"));
        fill(ComboBox5, QStringLiteral("select 商品类型 from 商品类型 order by 商品类型"), QStringLiteral("商品类型"));
    }, this);
}

salesquery::Filter TFxiaoshou_chaxun::filter() const
{
    salesquery::Filter f;
    if (CheckBox1->isChecked()) {
        f.from = dp1->date();
        f.to = dp2->date();
    }
    f.returnsOnly = CheckBox2->isChecked();
    if (CheckBox4->isChecked()) f.guide = ComboBox2->currentText();
    if (CheckBox6->isChecked()) f.card = Edit1->text();
    if (CheckBox7->isChecked()) f.cashier = ComboBox4->currentText();
    if (CheckBox8->isChecked()) f.number = Edit2->text().trimmed();
    if (CheckBox9->isChecked()) f.category = ComboBox5->currentText();
    if (CheckBox10->isChecked()) f.size = Edit3->text().trimmed();
    if (CheckBox11->isChecked()) f.colour = Edit4->text().trimmed();
    if (CheckBox12->isChecked()) f.provisional = Edit5->text().trimmed();
    return f;
}

void TFxiaoshou_chaxun::Button1Click()
{
    Db& db = DM->ADOConnection1();
    const salesquery::Filter f = filter();
    if (f.from && *f.from > *f.to) {
        ui::showMessage(QStringLiteral("开始日期不能晚于结束日期"), this);
        return;
    }
    // Each view keeps its previous rows when its own query fails.
    ui::guarded([&] {
        const salesquery::Sums sums = salesquery::articleSums(db, f);
        ADOQuery1->load([&db, f](const DataTable& sofar, int limit) {
            return salesquery::rows(db, View::ByArticle, f, sofar, limit);
        });
        shownArticles_ = f;
        Footer1->setText(QStringLiteral("销售额合计：%1    利润合计：%2").arg(sums.amount.toString(), sums.profit.toString()));
        if (ADOQuery1->rowCount() > 0) DBGridEh1->setCurrentIndex(ADOQuery1->index(0, 0));
    }, this);
    ui::guarded([&] {
        ADOQuery2->load([&db, f](const DataTable& sofar, int limit) {
            return salesquery::rows(db, View::BySale, f, sofar, limit);
        });
        shownSales_ = f;
        QStringList sums;
        const QMap<QString, Money> tenders = salesquery::saleSums(db, f);
        for (const QString& tender : salesquery::saleSumFields())
            sums << QStringLiteral("%1合计：%2").arg(tender, tenders.value(tender).toString());
        Footer2->setText(sums.join(QStringLiteral("    ")));
        if (ADOQuery2->rowCount() > 0) DBGridEh2->setCurrentIndex(ADOQuery2->index(0, 0));
    }, this);
}

void TFxiaoshou_chaxun::Button3Click()
{
    const bool bySale = PageControl1->currentIndex() == 0;
    const std::optional<salesquery::Filter>& shown = bySale ? shownSales_ : shownArticles_;
    if (!shown) {
        ui::showMessage(QStringLiteral("请先查询"), this);
        return;
    }
    report::Prepared prepared;
    const bool ok = ui::guarded([&] {
        Db& db = DM->ADOConnection1();
        report::TableReport r;
        r.title = bySale ? QStringLiteral("销售查询（按订单）") : QStringLiteral("销售查询（按商品）");
        if (shown->from) r.subtitle = QStringLiteral("%1 至 %2").arg(Dates::day(*shown->from), Dates::day(*shown->to));
        const PagedTableModel* model = bySale ? ADOQuery2 : ADOQuery1;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString field = model->fields().value(c);
            const bool number = salesquery::NumberFields.contains(field);
            r.columns.append({field, model->headerData(c, Qt::Horizontal).toString(),
                              field == QStringLiteral("日期时间") || field == QStringLiteral("品名") ? 2.0 : 1.2, number});
        }
        if (bySale) {
            for (const auto& [tender, sum] : salesquery::saleSums(db, *shown).asKeyValueRange()) r.sums.insert(tender, sum.toString());
        } else {
            const salesquery::Sums sums = salesquery::articleSums(db, *shown);
            r.sums.insert(QStringLiteral("金额合计"), sums.amount.toString());
            r.sums.insert(QStringLiteral("利润"), sums.profit.toString());
            r.landscape = true;
        }
        prepared = report::prepareTable(r, salesquery::rows(db, bySale ? View::BySale : View::ByArticle, *shown));
    }, this);
    if (!ok) return;
    report::PreviewDialog preview(prepared, [&prepared] { report::print(prepared, {report::PrinterTarget::System, {}, 384, QStringLiteral("销售查询")}); }, this);
    ui::execModal(&preview);
}

void TFxiaoshou_chaxun::Button2Click()
{
    const bool bySale = PageControl1->currentIndex() == 0;
    const QString title = bySale ? QStringLiteral("订单明细表") : QStringLiteral("商品销售明细表");
    const QString path = ui::saveFileName(
        this, QStringLiteral("导出至excel文件"),
        title + QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx"),
        QStringLiteral("Excel 文件 (*.xlsx)"), exportDir);
    if (path.isEmpty()) return;
    // The export writes the rows the view shows: those of its last query.
    const std::optional<salesquery::Filter>& shown = bySale ? shownSales_ : shownArticles_;
    const bool ok = ui::guarded([&] {
        if (shown) salesquery::exportView(DM->ADOConnection1(), bySale ? View::BySale : View::ByArticle, *shown, path);
        else xlsx::writeSheet(path, salesquery::fields(bySale ? View::BySale : View::ByArticle), {});
    }, this);
    if (ok) ui::openWithDesktop(path);
}

}  // namespace sd::till
