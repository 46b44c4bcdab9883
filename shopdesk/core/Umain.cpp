#include "Umain.h"

#include "Udm.h"
#include "backup.h"
#include "partynames.h"
#include "offlinestate.h"
#include "appcontext.h"
#include "rights.h"
#include "tenders.h"
#include "schema.h"
#include "settings.h"
#include "winregistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <dates.h>
#include <db.h>
#include <lunarcalendar.h>
#include <ui.h>

namespace sd {

TFmain* FMain = nullptr;

namespace {
const QString NotYet = QStringLiteral("此功能尚未提供");
}

// ---------------------------------------------------------------- services

namespace mainwin {

namespace {

// Whether `text` holds a character of "like" itself (%, _, \).
bool hasLikeCharacters(const QString& text)
{
    static const QRegularExpression likeCharacters(QStringLiteral("[%_\\\\]"));
    return text.contains(likeCharacters);
}

// Runs a query of the stock list with the filter's parameters, `code` and `more`.
DataTable stockQuery(Db& db, const StockFilter& f, const QString& sql, qint64 code, const QVariantMap& more = {})
{
    Query q(db);
    q.setSql(sql);
    if (f.warehouse != AllWarehouses) q.bind(QStringLiteral("库房名称"), f.warehouse);
    if (!f.number.isEmpty()) q.bind(QStringLiteral("货号"), QStringLiteral("%") + f.number + QStringLiteral("%"));
    q.bind(QStringLiteral("code"), code);
    for (auto it = more.cbegin(); it != more.cend(); ++it) q.bind(it.key(), it.value());
    q.open();
    return q.fetchAll();
}

// Opens the stock list's query, narrowed to some article codes.
DataTable stockRows(Db& db, const StockFilter& f, const QString& codeCondition, const QString& tail, qint64 code)
{
    QString sql = QStringLiteral("select 商品编码,商品名称,sum(数量) as 数量,货号 from 库存总表 where 1=1");
    if (f.warehouse != AllWarehouses) sql += QStringLiteral(" and 库房名称=:库房名称");
    if (!f.number.isEmpty()) sql += QStringLiteral(" and 货号 ") + likeAnyCase(db) + QStringLiteral(" :货号");
    // SQLite: the articles come from the trigram index of 商品列表.货号 (the
    // same 货号 as in 库存总表); PostgreSQL's trigram index serves "ilike" itself.
    if (hasArticleNumberIndex(db, f.number))
        sql += QStringLiteral(" and 商品编码 in (select rowid from 商品列表_货号 where 货号 like :货号)");
    return stockQuery(db, f, sql + codeCondition + QStringLiteral(" group by 商品编码,商品名称,货号") + tail, code);
}

// A text of two or three characters (articleGramsFor): the articles holding
// it as a piece, walked in article order in the pieces' table, each kept
// when a row of 库存总表 matches (a subquery of its own, one article at a
// time, so that the walk stops once the page's articles are found, and no
// plan can read all that hold the piece first), then their rows grouped as
// in stockRows. The rows' own match is written so that no index of 货号 can
// serve it (PostgreSQL's trigram index would read every match again).
DataTable gramPlanRows(Db& db, const schema::ArticleGrams& g, const StockFilter& f, qint64 from, int limit)
{
    const bool one = f.warehouse != AllWarehouses;
    const QString sql =
        QStringLiteral("select 商品编码,商品名称,sum(数量) as 数量,货号 from 库存总表 where 货号||'' %1 :货号%2 and 商品编码 in (select "
                       "p.商品编码 from %3 p where p.%6=lower(:字组) and p.商品编码>=:code and (select 1 from 库存总表 s where "
                       "s.商品编码=p.商品编码 and s.货号 %1 :货号%4 limit 1) is not null order by p.商品编码 limit %5) "
                       "group by 商品编码,商品名称,货号 order by 商品编码,商品名称,货号 limit %5")
            .arg(likeAnyCase(db), one ? QStringLiteral(" and 库房名称=:库房名称") : QString(), g.table,
                 one ? QStringLiteral(" and s.库房名称=:库房名称") : QString())
            .arg(limit)
            .arg(g.column);
    return stockQuery(db, f, sql, from, {{QStringLiteral("字组"), f.number}});
}

qint64 codeAt(const DataTable& t, int row) { return Money::fromVariant(t.rows[row][0]).truncated(); }

// The first `limit` groups from code `from` on, the fixed way (see
// fixedSearchPlan): a short walk of the covering index in article order, and
// when that does not fill the page, the articles an index finds, gathered
// apart from any order so that the server cannot choose to walk the whole
// covering index instead.
DataTable fixedPlanRows(Db& db, const StockFilter& f, qint64 from, int limit)
{
    const QString warehouse = f.warehouse != AllWarehouses ? QStringLiteral(" and 库房名称=:库房名称") : QString();
    const QString groups =
        QStringLiteral(" group by 商品编码,商品名称,货号 order by 商品编码,商品名称,货号 limit %1").arg(limit);
    const auto run = [&](const QString& sql, const QVariantMap& more) { return stockQuery(db, f, sql, from, more); };
    // An article cut off by the walk's end can only be the last one read,
    // which stockPage leaves to the next page. The walk reads the rows of
    // every warehouse: its length stays fixed whatever the warehouse.
    DataTable t = run(QStringLiteral("select 商品编码,商品名称,sum(数量) as 数量,货号 from (select 商品编码,商品名称,货号,库房名称,数量 "
                                     "from 库存总表 where 商品编码>=:code order by 商品编码 limit %1) near where 货号 ilike :货号")
                              .arg(limit * ShortWalkFactor)
                          + warehouse + groups,
                      {});
    if (t.size() >= limit) return t;
    // The groups of a page belong to at most `limit` articles.
    return run(QStringLiteral("with hits as materialized (select 商品编码 from 库存总表 where 货号 ilike :货号") + warehouse
                   + QStringLiteral(") select 商品编码,商品名称,sum(数量) as 数量,货号 from 库存总表 where 货号 ilike :货号") + warehouse
                   + QStringLiteral(" and 商品编码 in (select distinct 商品编码 from hits where 商品编码>=:code order by 商品编码 limit %1)")
                         .arg(limit)
                   + groups,
               {});
}

}  // namespace

bool hasArticleNumberIndex(Db& db, const QString& text)
{
    // The trigram index answers texts of three characters and more; shorter
    // ones match so many articles that the first page comes at once anyway.
    return !db.isPostgres() && text.size() >= 3 && db.hasTable(QStringLiteral("商品列表_货号"));
}

std::optional<schema::ArticleGrams> articleGramsFor(Db& db, const QString& text)
{
    const qsizetype length = text.toUcs4().size();
    if ((length != 2 && length != 3) || hasLikeCharacters(text)) return std::nullopt;
    const schema::ArticleGrams g = schema::articleGrams(int(length));
    if (!db.hasTable(g.table)) return std::nullopt;
    return g;
}

bool fixedSearchPlan(const Db& db, const QString& text)
{
    return db.isPostgres() && text.toUcs4().size() >= 3 && !hasLikeCharacters(text);
}

StockPage stockPage(Db& db, const StockFilter& f, qint64 from, int pageSize)
{
    StockPage page;
    if (const auto grams = articleGramsFor(db, f.number))
        page.rows = gramPlanRows(db, *grams, f, from, pageSize + 1);
    else if (fixedSearchPlan(db, f.number))
        page.rows = fixedPlanRows(db, f, from, pageSize + 1);
    else
        page.rows = stockRows(db, f, QStringLiteral(" and 商品编码>=:code"),
                              QStringLiteral(" order by 商品编码,商品名称,货号 limit %1").arg(pageSize + 1), from);
    if (page.rows.size() <= pageSize) return page;
    // The extra row says there is more. Its article may have further groups
    // beyond the limit: leave that article whole to the next page.
    const qint64 last = codeAt(page.rows, pageSize);
    if (codeAt(page.rows, 0) == last) {  // one article fills the page: read all of it
        page.rows = stockRows(db, f, QStringLiteral(" and 商品编码=:code"), QString(), last);
        page.next = last + 1;
        return page;
    }
    while (codeAt(page.rows, page.rows.size() - 1) == last) page.rows.rows.removeLast();
    page.next = last;
    return page;
}

SizeGrid sizeGrid(Db& db, qint64 articleId, const QString& warehouse)
{
    SizeGrid g;
    Query q(db);
    q.setSql(QStringLiteral("select * from 商品列表 where id=:id"));
    q.bind(QStringLiteral("id"), articleId);
    q.open();
    const QString rule = q.str(QStringLiteral("尺码规则")), group = q.str(QStringLiteral("颜色组"));
    q.setSql(QStringLiteral("select * from 商品尺码 where 尺码规则=:尺码规则"));
    q.bind(QStringLiteral("尺码规则"), rule);
    for (q.open(); !q.eof(); q.next()) g.sizes << q.str(QStringLiteral("尺码"));
    q.setSql(QStringLiteral("select * from 颜色列表 where 颜色组=:颜色组"));
    q.bind(QStringLiteral("颜色组"), group);
    for (q.open(); !q.eof(); q.next()) g.colours << q.str(QStringLiteral("颜色"));
    g.cells = QVector<QStringList>(g.colours.size(), QStringList(QVector<QString>(g.sizes.size())));

    const bool all = warehouse == AllWarehouses;
    q.setSql(QStringLiteral("select 商品编码,商品尺码,颜色,sum(数量) as 数量 from 库存尺码表 where 商品编码=:商品编码")
             + (all ? QString() : QStringLiteral(" and 库房名称=:库房名称"))
             + QStringLiteral(" group by 商品编码,商品尺码,颜色"));
    q.bind(QStringLiteral("商品编码"), articleId);
    if (!all) q.bind(QStringLiteral("库房名称"), warehouse);
    for (q.open(); !q.eof(); q.next()) {
        // Exact text: a size or colour that is no longer in the rule has no cell.
        const int c = g.sizes.indexOf(q.str(QStringLiteral("商品尺码")));
        const int r = g.colours.indexOf(q.str(QStringLiteral("颜色")));
        if (c >= 0 && r >= 0) g.cells[r][c] = q.money(QStringLiteral("数量")).toString();
    }
    return g;
}

Takings daysTakings(Db& db)
{
    // Today's row of the daily summary (销售日汇总), plus what "between today
    // and tomorrow" also takes: the rows stamped at the very start of
    // tomorrow, which the summary keeps under tomorrow.
    Takings t;
    QMap<QString, Money> paid;
    Query q(db);
    q.setSql(QStringLiteral("select 维度,值,数量,折后金额,现金收入,账户支付,代金卷,信用卡收取,金额 from 销售日汇总 "
                            "where 日期=:日期 and (维度='全部' or 维度='支付方式')"));
    q.bind(QStringLiteral("日期"), Dates::today());
    for (q.open(); !q.eof(); q.next()) {
        if (q.str(QStringLiteral("维度")) == QStringLiteral("支付方式")) {
            paid[q.str(QStringLiteral("值"))] += q.money(QStringLiteral("金额"));
            continue;
        }
        t.pieces += q.money(QStringLiteral("数量"));
        t.total += q.money(QStringLiteral("折后金额"));
        t.cash += q.money(QStringLiteral("现金收入"));
        t.storedValue += q.money(QStringLiteral("账户支付"));
        t.card += q.money(QStringLiteral("信用卡收取"));
        t.voucher += q.money(QStringLiteral("代金卷"));
    }
    const QString edge = Dates::tomorrow();
    q.setSql(QStringLiteral("select sum(数量) as cc from 销售明细表 where 日期时间 between :sj1 and :sj2"));
    q.bind(QStringLiteral("sj1"), edge);
    q.bind(QStringLiteral("sj2"), edge);
    q.open();
    t.pieces += q.money(QStringLiteral("cc"));
    q.setSql(QStringLiteral("select sum(折后金额) as 折后金额,sum(现金收入) as 现金收入,sum(账户支付) as 账户支付,"
                            "sum(代金卷) as 代金卷,sum(信用卡收取) as 信用卡收取 from 销售总表 where 日期时间 between :sj1 and :sj2"));
    q.bind(QStringLiteral("sj1"), edge);
    q.bind(QStringLiteral("sj2"), edge);
    q.open();
    t.total += q.money(QStringLiteral("折后金额"));
    t.cash += q.money(QStringLiteral("现金收入"));
    t.storedValue += q.money(QStringLiteral("账户支付"));
    t.card += q.money(QStringLiteral("信用卡收取"));
    t.voucher += q.money(QStringLiteral("代金卷"));
    q.setSql(QStringLiteral("select 销售支付.方式 as 方式,sum(销售支付.金额) as 金额 from 销售支付 join 销售总表 on "
                            "销售总表.销售单号=销售支付.销售单号 where 销售总表.日期时间 between :sj1 and :sj2 "
                            "group by 销售支付.方式"));
    q.bind(QStringLiteral("sj1"), edge);
    q.bind(QStringLiteral("sj2"), edge);
    for (q.open(); !q.eof(); q.next()) paid[q.str(QStringLiteral("方式"))] += q.money(QStringLiteral("金额"));

    for (const QString& name : tenders::offeredMobile()) t.mobile.append({name, Money()});
    // By name, as the summary keeps them; a tender not offered any more shows
    // where it took money today (a sale deleted since leaves it at nothing).
    for (const auto& [name, amount] : paid.asKeyValueRange()) {
        if (tenders::fixedTenders().contains(name)) continue;
        auto it = std::find_if(t.mobile.begin(), t.mobile.end(), [&](const auto& m) { return m.first == name; });
        if (it != t.mobile.end()) it->second = amount;
        else if (!amount.isZero()) t.mobile.append({name, amount});
    }
    return t;
}

QStringList warehouseNames(Db& db)
{
    QStringList names;
    Query q(db);
    q.setSql(QStringLiteral("select * from 库房名称"));
    for (q.open(); !q.eof(); q.next()) names << q.str(QStringLiteral("库房名称"));
    return names;
}

}  // namespace mainwin

// ---------------------------------------------------------------- stock list model

namespace {
// Shown columns: field and title.
const QStringList StockFields = {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("货号"),
                                 QStringLiteral("数量")};
}  // namespace

void StockListModel::load(Db& db, const mainwin::StockFilter& f)
{
    mainwin::StockPage page = mainwin::stockPage(db, f, mainwin::FirstCode, PageSize);
    beginResetModel();
    db_ = &db;
    filter_ = f;
    table_ = std::move(page.rows);
    next_ = page.next;
    endResetModel();
}

int StockListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.size(); }
int StockListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(StockFields.size()); }

QVariant StockListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const QVariant v = table_.value(index.row(), StockFields.value(index.column()));
    if (v.isNull()) return QString();
    if (index.column() == 0 || index.column() == 3) return Money::fromVariant(v).toString();
    return v.toString();
}

QVariant StockListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    return StockFields.value(section);
}

bool StockListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && db_ && next_.has_value() && !offline::isOffline();
}

void StockListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    const bool ok = ui::guarded([&] {
        mainwin::StockPage page = mainwin::stockPage(*db_, filter_, *next_, PageSize);
        if (page.rows.size() == 0) {
            next_.reset();
            return;
        }
        beginInsertRows({}, table_.size(), table_.size() + page.rows.size() - 1);
        table_.rows += page.rows.rows;
        next_ = page.next;
        endInsertRows();
    });
    if (!ok) next_.reset();  // shown once; the next refresh starts afresh
}

// ---------------------------------------------------------------- calendar

TChnCalendar::TChnCalendar(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignCenter);
    lay->addWidget(label_);
}

void TChnCalendar::setDateTime(const QDateTime& t)
{
    static const QStringList weekdays = {QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
                                         QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
                                         QStringLiteral("星期日")};
    const QDate d = t.date();
    const lunar::LunarDate l = lunar::fromGregorian(d);
    label_->setText(QStringLiteral("%1年%2月%3日 %4\n农历%5")
                        .arg(d.year())
                        .arg(d.month())
                        .arg(d.day())
                        .arg(weekdays.value(d.dayOfWeek() - 1), l.text()));
}

QString TChnCalendar::text() const { return label_->text(); }

// ---------------------------------------------------------------- main window

bool loadQtChinese()
{
    auto* t = new QTranslator(qApp);
    if (!t->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    return QCoreApplication::installTranslator(t);
}

std::function<void(const QUrl&)> TFmain::openUrl = [](const QUrl& u) { QDesktopServices::openUrl(u); };

TFmain::TFmain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TFmain"));
    if (!FMain) FMain = this;

    QMenu* m = menuBar()->addMenu(QStringLiteral("基础资料"));
    addCommand(m, "N3", QStringLiteral("商品类别设置"), QStringLiteral("TFshangpin_leibie"));
    addCommand(m, "N12", QStringLiteral("商品尺码设置"), QStringLiteral("TFshangpin_chima"));
    addCommand(m, "N15", QStringLiteral("商品颜色设置"), QStringLiteral("TFyanse_list"));
    addCommand(m, "N14", QStringLiteral("商品设置"), QStringLiteral("TFshangpin_list"));
    addCommand(m, "N28", QStringLiteral("分店设置"), QStringLiteral("TFfendian_shezhi"));
    addCommand(m, "N20", QStringLiteral("库房设置"), QStringLiteral("TFkufang_list"));
    addCommand(m, "N22", QStringLiteral("品牌设置"), QStringLiteral("TFpinpai_list"));

    m = menuBar()->addMenu(QStringLiteral("客户资料"));
    addCommand(m, "N25", QStringLiteral("零售会员"), QStringLiteral("Tkehu_list"));
    addCommand(m, "Njifen_duihuan", QStringLiteral("积分兑换"), QStringLiteral("TFjifen_duihuan"));
    addCommand(m, "Nchongzhi_jilu", QStringLiteral("充值记录查询"), QStringLiteral("TFchongzhi_jilu"));
    addCommand(m, "Njifen_shangpin", QStringLiteral("积分兑换商品"), QStringLiteral("TFjifen_shangpin"));
    addCommand(m, "Nduihuan_jilu", QStringLiteral("积分兑换记录"), QStringLiteral("TFduihuan_jilu"));
    addCommand(m, "N26", QStringLiteral("批发客户"), QStringLiteral("TFpifa_kehu_list"));
    addCommand(m, "N27", QStringLiteral("供货商管理"), QStringLiteral("TFgonghuoshang_list"));
    addCommand(m, "Npifa_duizhang", QStringLiteral("批发客户对账单"), QStringLiteral("TFpifa_duizhang"));
    addCommand(m, "Ngonghuo_duizhang", QStringLiteral("供货商对账单"), QStringLiteral("TFgonghuo_duizhang"));
    m->addSeparator();
    addCommand(m, "N30", QStringLiteral("零售会员类型"), QStringLiteral("TFkehu_leixing_list"));
    addCommand(m, "N31", QStringLiteral("零售会员区域"), QStringLiteral("TFkehu_qvyu_list"))->setVisible(false);

    m = menuBar()->addMenu(QStringLiteral("库存管理"));
    addCommand(m, "N13", QStringLiteral("采购进货"), QStringLiteral("TFcaigou_jinhuo"));
    addCommand(m, "N19", QStringLiteral("采购退货"), QStringLiteral("TFcaigou_tuihuo"));
    addCommand(m, "Nkucun_pandian", QStringLiteral("库存盘点"), QStringLiteral("TFkucun_pandian"));
    addCommand(m, "Nkucun_diaobo", QStringLiteral("库存调拨"), QStringLiteral("TFkucun_diaobo"));

    m = menuBar()->addMenu(QStringLiteral("日常销售"));
    addCommand(m, "N17", QStringLiteral("前台零售"), QStringLiteral("TFxiaoshou_fukuan"));
    addCommand(m, "N18", QStringLiteral("销售查询"), QStringLiteral("TFxiaoshou_chaxun"));
    addCommand(m, "N23", QStringLiteral("商品批发"), QStringLiteral("TFshangpin_pifa"));
    addCommand(m, "Njiaoban", QStringLiteral("交班"), QStringLiteral("TFjiaoban"));
    addCommand(m, "Njiaoban_jilu", QStringLiteral("交班记录"), QStringLiteral("TFjiaoban_jilu"));
    addCommand(m, "N_jingying_fenxi", QStringLiteral("经营分析"), QStringLiteral("TFjingying_fenxi"));

    m = menuBar()->addMenu(QStringLiteral("系统"));
    addCommand(m, "N21", QStringLiteral("系统设置"), QStringLiteral("TFxitong_shezhi"));
    addCommand(m, "N9", QStringLiteral("权限管理"), QStringLiteral("Tcaozuoyuan_list"));
    addCommand(m, "N10", QStringLiteral("密码修改"), QStringLiteral("Txiugai_mima"));
    addCommand(m, "N11", QStringLiteral("数据初始化"), QStringLiteral("TFshujv_chushihua"));

    helpMenu_ = menuBar()->addMenu(QStringLiteral("帮助"));
    helpMenu_->setObjectName(QStringLiteral("N5"));
    QAction* help = helpMenu_->addAction(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("N6"));
    actions_.insert(QStringLiteral("N6"), help);
    addCommand(helpMenu_, "N7", QStringLiteral("关于"), QStringLiteral("Tabout"));
    QAction* quit = helpMenu_->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("N8"));
    actions_.insert(QStringLiteral("N8"), quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    toolbar_ = addToolBar(QStringLiteral("工具栏"));
    toolbar_->setObjectName(QStringLiteral("ToolBar1"));
    toolbar_->setIconSize(QSize(32, 32));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addCommand(nullptr, "ToolButton1", QStringLiteral("商品销售 "), QStringLiteral("TFxiaoshou_fukuan"));
    addCommand(nullptr, "ToolButton4", QStringLiteral("商品批发"), QStringLiteral("TFshangpin_pifa"));
    addCommand(nullptr, "ToolButton2", QStringLiteral("会员资料"), QStringLiteral("Tkehu_list"));
    addCommand(nullptr, "ToolButton16", QStringLiteral("采购进货"), QStringLiteral("TFcaigou_jinhuo"));
    addCommand(nullptr, "ToolButton10", QStringLiteral("采购退货"), QStringLiteral("TFcaigou_tuihuo"));
    addCommand(nullptr, "ToolButton8", QStringLiteral("顾客退货"), QStringLiteral("TFxiaoshou_tuihuo"));
    addCommand(nullptr, "ToolButton9", QStringLiteral("销售查询"), QStringLiteral("TFxiaoshou_chaxun"));
    QAction* exitButton = toolbar_->addAction(QStringLiteral("退出"));
    exitButton->setObjectName(QStringLiteral("ToolButton3"));
    actions_.insert(QStringLiteral("ToolButton3"), exitButton);
    connect(exitButton, &QAction::triggered, this, &QWidget::close);

    auto* sb = statusBar();
    sb->setObjectName(QStringLiteral("sb1"));
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(sb);
        panel->setObjectName(QStringLiteral("sb1_panel%1").arg(i + 1));
        panel->setMinimumWidth(200);
        sb->addWidget(panel);
        if (i == 0) operatorPanel_ = panel;
    }
    buildStockArea();
    ApplyRights();
}

void TFmain::buildStockArea()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    auto* top = new QHBoxLayout;
    outer->addLayout(top, 1);

    auto* left = new QVBoxLayout;
    top->addLayout(left, 3);
    auto* filter = new QHBoxLayout;
    auto* warehouseLabel = new QLabel(QStringLiteral("库房名称"), central);
    filter->addWidget(warehouseLabel);
    ComboBox1 = new QComboBox(central);
    warehouseLabel->setBuddy(ComboBox1);
    ComboBox1->setAccessibleName(warehouseLabel->text());
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(150);
    ComboBox1->addItem(mainwin::AllWarehouses);
    ComboBox1->setEditText(mainwin::AllWarehouses);
    filter->addWidget(ComboBox1);
    auto* numberLabel = new QLabel(QStringLiteral("货号"), central);
    filter->addWidget(numberLabel);
    Edit1 = new QLineEdit(central);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    numberLabel->setBuddy(Edit1);
    Edit1->setAccessibleName(numberLabel->text());
    filter->addWidget(Edit1);
    filter->addStretch();
    left->addLayout(filter);

    GroupBox1 = new QGroupBox(QStringLiteral("库存列表"), central);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g1 = new QVBoxLayout(GroupBox1);
    DBGridEh1 = new QTableView(GroupBox1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    ADOQuery1 = new StockListModel(this);
    DBGridEh1->setModel(ADOQuery1);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(22);
    const int widths[] = {80, 100, 80, 80};
    for (int i = 0; i < 4; ++i) DBGridEh1->setColumnWidth(i, widths[i]);
    g1->addWidget(DBGridEh1);
    left->addWidget(GroupBox1, 1);

    auto* right = new QVBoxLayout;
    top->addLayout(right, 2);
    GroupBox2 = new QGroupBox(QStringLiteral("该商品详细尺码库存"), central);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* g2 = new QVBoxLayout(GroupBox2);
    StringGrid3 = new QTableWidget(1, 1, GroupBox2);
    StringGrid3->setObjectName(QStringLiteral("StringGrid3"));
    StringGrid3->horizontalHeader()->hide();
    StringGrid3->verticalHeader()->hide();
    StringGrid3->horizontalHeader()->setDefaultSectionSize(40);
    StringGrid3->verticalHeader()->setDefaultSectionSize(20);
    StringGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g2->addWidget(StringGrid3);
    StringGrid3->setToolTip(QStringLiteral("双击打开库存流水"));
    connect(StringGrid3, &QTableWidget::cellDoubleClicked, this, &TFmain::StringGrid3DblClick);
    right->addWidget(GroupBox2, 1);

    GroupBox3 = new QGroupBox(QStringLiteral("今日营业额"), central);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* g3 = new QGridLayout(GroupBox3);
    struct Line {
        const char* caption;
        QLabel** label;
        const char* name;
        const char* unit;
    };
    const Line lines[] = {{"今日销售：", &Label4, "Label4", "件"},   {"今日销售：", &Label7, "Label7", "元"},
                          {"现金：", &Label10, "Label10", "元"},     {"储值支付：", &Label13, "Label13", "元"},
                          {"信用卡：", &Label16, "Label16", "元"},   {"代金卷：", &Label19, "Label19", "元"}};
    int row = 0;
    for (const Line& l : lines) {
        g3->addWidget(new QLabel(QString::fromUtf8(l.caption), GroupBox3), row, 0);
        *l.label = new QLabel(QStringLiteral("0"), GroupBox3);
        (*l.label)->setObjectName(QString::fromUtf8(l.name));
        (*l.label)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g3->addWidget(*l.label, row, 1);
        g3->addWidget(new QLabel(QString::fromUtf8(l.unit), GroupBox3), row, 2);
        ++row;
    }
    LabelYidong = new QLabel(GroupBox3);
    LabelYidong->setObjectName(QStringLiteral("LabelYidong"));
    g3->addWidget(LabelYidong, row++, 0, 1, 3);
    Button1 = new QPushButton(QStringLiteral("计算"), GroupBox3);
    Button1->setObjectName(QStringLiteral("Button1"));
    g3->addWidget(Button1, row, 0, 1, 3);
    right->addWidget(GroupBox3);

    ChnCalendar1 = new TChnCalendar(central);
    ChnCalendar1->setObjectName(QStringLiteral("ChnCalendar1"));
    right->addWidget(ChnCalendar1);

    buildBottomPanel();
    outer->addWidget(Panel2);
    setCentralWidget(central);

    connect(ComboBox1, &QComboBox::textActivated, this, [this] { shuaxinmain(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { scheduleRefresh(); });
    // A click that moves to another row fills the grid once, by the move.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        rowChangedByClick_ = QApplication::mouseButtons() != Qt::NoButton;
        DBGridEh1CellClick();
    });
    connect(DBGridEh1, &QTableView::clicked, this, [this] {
        if (!std::exchange(rowChangedByClick_, false)) DBGridEh1CellClick();
    });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TFmain::~TFmain()
{
    // The base class hides the window and deletes the boxes after this part
    // is gone; a box that loses the focus then finishes its editing (the
    // warehouse box activates a typed warehouse) and must not call back in.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
    if (FMain == this) FMain = nullptr;
}

void TFmain::buildBottomPanel()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* lay = new QHBoxLayout(Panel2);
    lay->setContentsMargins(4, 0, 4, 0);
    Label1 = new QLabel(QStringLiteral("永久下载地址："), Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    lay->addWidget(Label1);
    LinkLabel1 = new QLabel(Panel2);
    LinkLabel1->setObjectName(QStringLiteral("LinkLabel1"));
    lay->addWidget(LinkLabel1);
    lay->addSpacing(20);
    LinkLabel2 = new QLabel(Panel2);
    LinkLabel2->setObjectName(QStringLiteral("LinkLabel2"));
    lay->addWidget(LinkLabel2);
    lay->addStretch();
    Button2 = new QPushButton(QStringLiteral("查看最新升级内容"), Panel2);
    Button2->setObjectName(QStringLiteral("Button2"));
    lay->addWidget(Button2);
    for (QLabel* l : {LinkLabel1, LinkLabel2})
        connect(l, &QLabel::linkActivated, this, [](const QString& link) { openUrl(QUrl(link)); });
    connect(Button2, &QPushButton::clicked, this,
            [] { openUrl(QUrl(settings::read(settings::UpgradeNotesUrl))); });
}

QStatusBar* TFmain::sb1() const { return statusBar(); }

QAction* TFmain::addCommand(QMenu* menu, const char* name, const QString& caption, const QString& window)
{
    QAction* a = menu ? menu->addAction(caption) : toolbar_->addAction(caption);
    const QString n = QString::fromLatin1(name);
    a->setObjectName(n);
    actions_.insert(n, a);
    windowOf_.insert(n, window);
    connect(a, &QAction::triggered, this, [this, n] {
        if (n == QLatin1String("N9")) N9Click();
        else openWindow(windowOf_.value(n));
    });
    return a;
}

void TFmain::openWindow(const QString& window) { windows::open(window, this); }

void TFmain::N9Click()
{
    openWindow(QStringLiteral("Tcaozuoyuan_list"));
    if (offline::isOffline()) return;  // the window was refused
    // The operator may have changed their own rights: read and apply them again.
    ui::guarded([this] {
        Query q(DM->ADOConnection1());
        q.setSql(QStringLiteral("select * from 登陆 where 用户=:nm"));
        q.bind(QStringLiteral("nm"), AppContext.OperatorName);
        q.open();
        if (!q.eof())
            for (int i = 1; i <= 5; ++i) AppContext.Rights[i] = q.str(QStringLiteral("Right%1").arg(i));
        ApplyRights();
    }, this);
}

void TFmain::ApplyRights()
{
    // Commands without a right of their own follow the member right.
    static const QMap<QString, QString> rightOf = {{QStringLiteral("Njifen_duihuan"), QStringLiteral("N25")},
                                                   {QStringLiteral("Nchongzhi_jilu"), QStringLiteral("N25")}};
    QMap<QString, bool> allowed;
    for (const auto& g : rights::governed())
        allowed.insert(QString::fromLatin1(g.name), rights::allows(AppContext.Rights[g.string], g.position));
    for (auto it = windowOf_.cbegin(); it != windowOf_.cend(); ++it) {
        QAction* a = actions_.value(it.key());
        const bool built = windows::has(it.value());
        a->setEnabled(built && allowed.value(rightOf.value(it.key(), it.key()), true));
        a->setToolTip(built ? a->text() : NotYet);
    }
}

void TFmain::loggedIn()
{
    operatorPanel_->setText(QStringLiteral("操作员：") + AppContext.OperatorName);
    ApplyRights();
    helpMenu_->menuAction()->setVisible(!AppContext.CompanyShortName.isEmpty());
    if (offline::atLogin) offline::atLogin();
}

void TFmain::FormShow()
{
    ChnCalendar1->setDateTime(QDateTime::currentDateTime());
    setWindowTitle(AppContext.ProgramTitle + QStringLiteral("----版本号：") + schema::CurrentVersionText);
    ui::guarded([this] {
        // The web addresses are settings; an empty one hides its link.
        const auto link = [](QLabel* label, const QString& url) {
            label->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()));
            label->setVisible(!url.isEmpty());
        };
        const QString download = settings::read(settings::DownloadUrl);
        link(LinkLabel1, download);
        Label1->setVisible(!download.isEmpty());
        link(LinkLabel2, settings::read(settings::WebLinkUrl));
        Button2->setVisible(!settings::read(settings::UpgradeNotesUrl).isEmpty());
    }, this);
    backup::atStart(this);  // the day's first start backs the data up
    readServerLists();
}

void TFmain::readServerLists()
{
    // Offline, every statement would wait for the server: the list stays
    // empty until it is back.
    if (offline::isOffline()) return;
    if (!partyNamesChecked_) {
        partyNamesChecked_ = true;
        partynames::reportDuplicates(DM->ADOConnection1(), this);
    }
    ui::guarded([this] {
        const QString text = ComboBox1->currentText();
        const QStringList names = mainwin::warehouseNames(DM->ADOConnection1());
        ComboBox1->clear();
        ComboBox1->addItem(mainwin::AllWarehouses);
        ComboBox1->addItems(names);
        ComboBox1->setEditText(text);
    }, this);
    shuaxinmain();
}

void TFmain::scheduleRefresh()
{
    // Keystrokes that arrive while the list is being read are taken together:
    // one refresh runs with the text as it is by then.
    if (refreshPending_) return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        refreshPending_ = false;
        shuaxinmain();
    }, Qt::QueuedConnection);
}

void TFmain::shuaxinmain()
{
    if (offline::isOffline()) return;
    // Typing into the search box refreshes at every keystroke: a failing
    // refresh (a lost connection) is shown once, and again only after a
    // refresh has worked in between.
    try {
        ADOQuery1->load(DM->ADOConnection1(), {ComboBox1->currentText(), Edit1->text()});
        refreshFailed_ = false;
    } catch (...) {
        if (!std::exchange(refreshFailed_, true)) ui::showError(ui::errorText(std::current_exception()), this);
        return;
    }
    if (ADOQuery1->rowCount() == 0) {
        clearSizeGrid();
        return;
    }
    // Moving to the first row fills the size grid (once); it is filled here
    // only when the row was current already.
    const bool moves = DBGridEh1->currentIndex().row() != 0;
    DBGridEh1->setCurrentIndex(ADOQuery1->index(0, 0));
    if (!moves) DBGridEh1CellClick();
}

void TFmain::clearSizeGrid()
{
    StringGrid3->clearContents();
    StringGrid3->setColumnCount(1);
    StringGrid3->setRowCount(1);
}

void TFmain::DBGridEh1CellClick()
{
    const int row = DBGridEh1->currentIndex().row();
    if (row < 0 || row >= ADOQuery1->rowCount() || offline::isOffline()) return;
    ui::guarded([&] {
        const QString warehouse = ComboBox1->currentText();
        GroupBox2->setTitle(ADOQuery1->field(row, QStringLiteral("商品名称")).toString() + QStringLiteral("在")
                            + warehouse + QStringLiteral("的详细尺码库存"));
        const mainwin::SizeGrid g = mainwin::sizeGrid(
            DM->ADOConnection1(), Money::fromVariant(ADOQuery1->field(row, QStringLiteral("商品编码"))).truncated(),
            warehouse);
        StringGrid3->clearContents();
        StringGrid3->setColumnCount(int(g.sizes.size()) + 1);
        StringGrid3->setRowCount(int(g.colours.size()) + 1);
        const auto put = [this](int r, int c, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            if (r == 0 || c == 0) item->setBackground(StringGrid3->palette().button());
            StringGrid3->setItem(r, c, item);
        };
        put(0, 0, QString());
        for (int c = 0; c < g.sizes.size(); ++c) put(0, c + 1, g.sizes[c]);
        for (int r = 0; r < g.colours.size(); ++r) {
            put(r + 1, 0, g.colours[r]);
            for (int c = 0; c < g.sizes.size(); ++c) put(r + 1, c + 1, g.cells[r][c]);
        }
    }, this);
}

void TFmain::StringGrid3DblClick(int r, int c)
{
    // The stock ledger of the article, of the unit when a quantity cell was
    // chosen; it needs the right of the articles window.
    const int row = DBGridEh1->currentIndex().row();
    if (row < 0 || row >= ADOQuery1->rowCount() || !rights::allows(AppContext.Rights[1], 4)) return;
    const qint64 article = Money::fromVariant(ADOQuery1->field(row, QStringLiteral("商品编码"))).truncated();
    const auto text = [this](int rr, int cc) { return StringGrid3->item(rr, cc) ? StringGrid3->item(rr, cc)->text() : QString(); };
    if (r > 0 && c > 0) windows::openLedger(article, text(0, c), text(r, 0), this);
    else windows::openLedger(article, QString(), QString(), this);
}

void TFmain::Button1Click()
{
    if (offline::isOffline()) {
        ui::showMessage(windows::offlineRefusal(), this);
        return;
    }
    ui::guarded([this] {
        const mainwin::Takings t = mainwin::daysTakings(DM->ADOConnection1());
        Label4->setText(t.pieces.toString());
        Label7->setText(t.total.toString());
        Label10->setText(t.cash.toString());
        Label13->setText(t.storedValue.toString());
        Label16->setText(t.card.toString());
        Label19->setText(t.voucher.toString());
        QStringList mobile;
        for (const auto& [name, amount] : t.mobile) mobile << name + QStringLiteral("：") + amount.toString() + QStringLiteral(" 元");
        LabelYidong->setText(mobile.join(u'\n'));
    }, this);
}

void TFmain::closeEvent(QCloseEvent* e)
{
    if (!confirmClose) {
        e->accept();
        return;
    }
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QString());  // the question is asked without the skin
    if (ui::confirm(QStringLiteral("确实要离开吗？"), AppContext.ProgramTitle, this)) {
        backup::atClose(this);
        e->accept();
        qApp->quit();
    } else {
        qApp->setStyleSheet(sheet);
        e->ignore();
    }
}

}  // namespace sd
