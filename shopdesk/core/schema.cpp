#include "schema.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace sd::schema {

namespace {

using K = ColKind;

Column T(const char* n) { return {QString::fromUtf8(n), K::Text}; }
Column N(const char* n) { return {QString::fromUtf8(n), K::Number}; }
Column I(const char* n) { return {QString::fromUtf8(n), K::Integer}; }
Column D(const char* n) { return {QString::fromUtf8(n), K::DateTime}; }
Column Id() { return {QStringLiteral("id"), K::AutoId}; }
// A column that `version` added to an older table.
[[maybe_unused]] Column Later(Column c, const QString& version)
{
    c.since = version;
    return c;
}
QStringList L(std::initializer_list<const char*> names)
{
    QStringList l;
    for (const char* n : names) l << QString::fromUtf8(n);
    return l;
}

QVector<Table> mainTables()
{
    QVector<Table> t;
    t.append({QStringLiteral("版本号"), {T("版本号")}, {}, {}});
    {
        Table login{QStringLiteral("登陆"), {Id(), {QStringLiteral("用户"), K::NoCaseText}, T("密码"), T("部门")}, {}, {}};
        for (int i = 1; i <= 9; ++i) login.columns.append({QStringLiteral("right%1").arg(i), K::Text});
        login.uniqueKeys.append(L({"用户"}));
        t.append(login);
    }
    t.append({QStringLiteral("导购员"), {T("姓名")}, {}, {}});
    t.append({QStringLiteral("分店"), {T("分店")}, {}, {}});
    t.append({QStringLiteral("库房名称"), {T("库房名称"), T("所属分店")}, {}, {L({"所属分店"})}});
    t.append({QStringLiteral("商品类型"), {T("商品类型")}, {}, {}});
    t.append({QStringLiteral("尺码规则"), {T("尺码规则")}, {}, {}});
    t.append({QStringLiteral("商品尺码"), {T("尺码规则"), T("尺码")}, {}, {L({"尺码规则"})}});
    t.append({QStringLiteral("颜色组"), {T("颜色组")}, {}, {}});
    t.append({QStringLiteral("颜色列表"), {T("颜色组"), T("颜色")}, {}, {L({"颜色组"})}});
    t.append({QStringLiteral("品牌"), {T("品牌")}, {}, {}});
    t.append({QStringLiteral("商品列表"),
              {Id(), T("货号"), T("商品名称"), T("商品类别"), T("品牌"), T("尺码规则"), T("颜色组"), N("零售价格"),
               N("预设进价"), T("备注"), N("数量"),
               // The moving-average cost of the article's stock.
               Later(N("成本价"), CostUpgradeVersion)},
              {},
              {L({"货号"})}});
    t.append({QStringLiteral("供货商"),
              {Id(), T("供货商名称"), T("联系人"), T("联系电话"), T("联系地址"), T("备注"), N("我方应付金额")},
              {},
              {L({"供货商名称"})}});
    t.append({QStringLiteral("批发客户资料"),
              {Id(), T("客户名称"), T("联系人"), T("联系电话"), T("联系地址"), T("备注"), N("我方应收金额")},
              {},
              {L({"客户名称"})}});
    t.append({QStringLiteral("客户类型"), {T("客户类型"), N("折扣率")}, {}, {}});
    t.append({QStringLiteral("区域"), {T("区域")}, {}, {}});
    t.append({QStringLiteral("零售会员"),
              {Id(), T("手工编码"), T("客户姓名"), T("客户类型"), T("客户地区"), T("联系电话"), T("联系地址"),
               T("客户单位"), T("身份证号"), T("QQ"), T("客户备注"), T("信用等级"), D("生日"), N("生日月"),
               N("生日日"), T("黑名单"), N("购物次数"), N("购物金额"), N("积分"), N("帐户余额")},
              {},
              {L({"手工编码"}), L({"联系电话"}), L({"客户姓名"})}});
    t.append({QStringLiteral("积分兑换商品"), {T("商品名称"), N("兑换积分")}, {}, {}});
    t.append({QStringLiteral("积分兑换记录"),
              {T("客户编号"), T("客户姓名"), T("兑换礼品"), T("备注"), D("兑换日期"), N("兑换积分")},
              {},
              {L({"客户编号"})}});
    t.append({QStringLiteral("充值记录"),
              {T("客户编号"), T("客户姓名"), T("客户类型"), T("客户地区"), T("联系电话"), N("充值前余额"),
               N("充值金额"), N("充值后余额"), D("充值时间"), Later(T("操作员"), BackOfficeUpgradeVersion),
               // How the money came in, and where: the shift close counts cash top-ups.
               Later(T("付款方式"), TenderUpgradeVersion), Later(T("工作站"), TenderUpgradeVersion),
               Later(T("交班编号"), TenderUpgradeVersion)},
              {},
              {L({"客户编号"}), L({"充值时间"})}});
    t.append({QStringLiteral("库存总表"),
              {I("商品编码"), T("库房名称"), T("商品名称"), T("货号"), N("数量"),
               // The day of the last purchase receipt of the row's article and warehouse.
               Later(D("最后入库"), LastReceiptUpgradeVersion)},
              {L({"商品编码", "库房名称"})},
              {L({"货号"}), L({"库房名称"})}});
    t.append({QStringLiteral("库存尺码表"),
              {I("商品编码"), T("商品尺码"), T("颜色"), T("库房名称"), N("数量")},
              {L({"商品编码", "商品尺码", "颜色", "库房名称"})},
              {}});
    const QVector<Column> docDetail = {T("单据编号"), T("单据类型"), D("填表日期"), T("库房名称"), T("经手员工"),
                                       I("商品编码"), T("商品名称"), T("货号"), N("数量"), N("进价"), N("金额"),
                                       // Unit cost: a purchase line's as entered, a wholesale line's at the sale.
                                       Later(N("成本价"), CostUpgradeVersion)};
    t.append({QStringLiteral("出库入库总表"),
              {T("单据编号"), T("货单辅助编号"), T("单据类型"), D("填表日期"), T("库房名称"), N("应付货款"),
               N("实付货款"), T("经手员工"), T("备注"), Later(I("供货商编号"), BackOfficeUpgradeVersion)},
              {L({"单据编号"})},
              {L({"填表日期", "单据类型"}), L({"单据类型", "货单辅助编号"})},
              // A supplier's documents for its statement.
              {{QStringLiteral("出库入库总表_供货商"), L({"供货商编号", "填表日期"}), false, BackOfficeUpgradeVersion}}});
    t.append({QStringLiteral("出库入库明细表"), docDetail, {}, {L({"单据编号"}), L({"填表日期"})},
              // Per article and warehouse, holding what the owner's reports
              // read of the receipts (sell-through, stock age).
              {{QStringLiteral("出库入库明细表_商品"), L({"商品编码", "库房名称", "单据类型", "填表日期", "数量"}), false,
                AnalysisUpgradeVersion}}});
    t.append({QStringLiteral("批发明细表"), docDetail, {}, {L({"单据编号"}), L({"填表日期"})}});
    t.append({QStringLiteral("销售总表"),
              {T("销售单号"), T("销售辅助单号"), T("销售类型"), D("日期时间"), T("操作员"), T("导购员"),
               N("现金收入"), N("账户支付"), N("代金卷"), N("信用卡收取"), N("折后金额"), T("收款方式"),
               T("签单人"), T("交班完毕"), T("会员卡号"), N("获取积分"), Later(I("批发客户编号"), BackOfficeUpgradeVersion),
               Later(T("货单备注"), BackOfficeUpgradeVersion),
               // The workstation that posted the sale, and the shift close that summed it.
               Later(T("工作站"), TenderUpgradeVersion), Later(T("交班编号"), TenderUpgradeVersion),
               // A return or exchange at the till: the LS number of the sale it goes against.
               Later(T("原销售单号"), ReturnUpgradeVersion),
               // A sale made while the server was away: the number its receipt
               // carries, and the id that posts it exactly once.
               Later(T("临时单号"), OfflineUpgradeVersion), Later(T("销售标识"), OfflineUpgradeVersion)},
              {L({"销售单号"})},
              {L({"日期时间", "销售单号"}), L({"销售类型", "销售辅助单号"}), L({"导购员"}), L({"会员卡号"})},
              // A trade customer's wholesales for its statement.
              {{QStringLiteral("销售总表_批发客户"), L({"批发客户编号", "日期时间"}), false, BackOfficeUpgradeVersion},
               {QStringLiteral("销售总表_未交班"), L({"交班完毕", "操作员", "工作站"}), false, TenderUpgradeVersion},
               {QStringLiteral("销售总表_交班编号"), L({"交班编号"}), false, TenderUpgradeVersion},
               {QStringLiteral("ux_销售总表_销售标识"), L({"销售标识"}), true, OfflineUpgradeVersion},
               {QStringLiteral("ix_销售总表_临时单号"), L({"临时单号"}), false, OfflineUpgradeVersion},
               // A guide's sales by day (the sales query's by-sale view and its sums).
               {QStringLiteral("销售总表_导购员"), L({"导购员", "日期时间"}), false, SalesQueryUpgradeVersion},
               // The wholesale documents by day, holding the money they received
               // (the tender report; wholesale writes no 销售支付).
               {QStringLiteral("销售总表_批发"), L({"日期时间", "现金收入"}), false, TenderReportUpgradeVersion,
                QStringLiteral("销售类型='批发'")}}});
    t.append({QStringLiteral("销售明细表"),
              {{QStringLiteral("编号"), K::AutoId}, T("销售单号"), T("销售类型"), D("日期时间"), T("操作员"),
               T("品名"), T("条形码"), T("计量单位"), T("商品类别"), T("尺码"), T("颜色"), N("销售价"), N("数量"),
               N("金额合计"), N("利润"), N("可退数量"), N("打折"), T("导购员"), T("会员卡号"),
               // The article, its unit cost at the moment of the sale and the warehouse it left.
               Later(I("商品编码"), CostUpgradeVersion), Later(N("成本价"), CostUpgradeVersion),
               Later(T("库房名称"), CostUpgradeVersion)},
              {},
              // By day, holding what the sales query and the day's takings add up.
              {L({"销售单号"}), L({"日期时间", "编号", "数量", "金额合计", "利润"}), L({"条形码"})},
              // By day, holding what the owner's reports add up per article.
              {{QStringLiteral("销售明细表_成本"), L({"日期时间", "商品编码", "数量", "金额合计", "成本价"}), false,
                CostUpgradeVersion},
               // By day, holding what the sales query filters the lines by and adds up.
               {QStringLiteral("销售明细表_筛选"),
                L({"日期时间", "销售单号", "操作员", "品名", "商品类别", "尺码", "颜色", "数量", "金额合计", "利润"}), false,
                SearchUpgradeVersion},
               // A guide's lines by day (the guide kept on the line, see lineGuides()),
               // holding what the sales query filters by and adds up, and 编号 for its pages.
               {QStringLiteral("销售明细表_导购员"),
                L({"导购员", "日期时间", "操作员", "商品类别", "尺码", "颜色", "数量", "金额合计", "利润", "编号"}), false,
                SalesQueryUpgradeVersion},
               // A guide's lines by 编号: the sales query's first page of one
               // guide walks them back from the newest, reading from the index
               // alone what the walk's filters compare (else PostgreSQL's
               // planner would rather sort the covering index of 日期时间);
               // the lines without a guide are left out.
               {QStringLiteral("销售明细表_导购员编号"),
                L({"导购员", "编号", "日期时间", "操作员", "商品类别", "尺码", "颜色", "销售单号"}), false,
                GuideWalkUpgradeVersion, QStringLiteral("导购员 is not null")},
               // The lines of an article name (the sales query's 货号), by day.
               {QStringLiteral("销售明细表_品名"), L({"品名", "日期时间"}), false, SalesQueryUpgradeVersion},
               // The returned lines alone, few among the sales, by day.
               {QStringLiteral("销售明细表_退货"), L({"日期时间", "编号", "销售单号", "金额合计", "利润"}), false,
                SalesQueryUpgradeVersion, QStringLiteral("数量<0")}}});
    // Tables of later versions go last, so that the numbered index names of
    // the tables before them stay as installations have them (see laterTables).
    t.append({QStringLiteral("商品条码"),
              {Id(), I("商品编码"), T("尺码"), T("颜色"), T("条形码")},
              {L({"条形码"}), L({"商品编码", "尺码", "颜色"})},
              {}});
    // One row per tender of a retail sale (销售单号 as in 销售总表); a refund
    // is a row with a negative amount.
    t.append({QStringLiteral("销售支付"),
              {Id(), T("销售单号"), T("方式"), N("金额"), T("参考号")},
              {},
              {L({"销售单号"})},
              // A sale's tenders, holding what the tender report adds up.
              {{QStringLiteral("销售支付_方式"), L({"销售单号", "方式", "金额"}), false, TenderReportUpgradeVersion}}});
    // Opening float (备用金), paid-in (存入) and paid-out (取出); a correction is
    // an opposite entry naming the one it corrects (冲正编号).
    t.append({QStringLiteral("钱箱记录"),
              {Id(), T("工作站"), T("操作员"), D("日期时间"), T("类型"), N("金额"), T("事由"), I("冲正编号"),
               T("交班编号")},
              {L({"冲正编号"})},
              {L({"工作站", "操作员", "交班编号"}), L({"交班编号"})}});
    // A closed shift (Z report) and its sums per tender (交班明细: 项目 零售 or 充值).
    t.append({QStringLiteral("交班记录"),
              {Id(), T("交班编号"), T("工作站"), T("操作员"), D("开始时间"), D("结束时间"), N("零售笔数"),
               N("零售金额"), N("退货笔数"), N("退货金额"), N("批发笔数"), N("批发金额"), N("批发收款"),
               N("充值笔数"), N("充值金额"), N("备用金"), N("存入"), N("取出"), N("应有现金"), N("实点现金"),
               N("差额")},
              {L({"交班编号"})},
              {L({"结束时间"}), L({"操作员", "结束时间"})}});
    t.append({QStringLiteral("交班明细"), {T("交班编号"), T("项目"), T("方式"), N("笔数"), N("金额")}, {}, {L({"交班编号"})}});
    // The stock ledger: one signed movement per article x size x colour x
    // warehouse of every posting, in the posting's transaction.
    t.append({QStringLiteral("库存流水"),
              {Id(), T("单据编号"), T("单据类型"), D("日期时间"), T("操作员"), I("商品编码"), T("尺码"), T("颜色"),
               T("库房名称"), N("数量")},
              {},
              {L({"商品编码", "日期时间", "id"}), L({"单据编号"})}});
    // Stocktakes: the header (numbered as the other documents), the book
    // quantities of the scope at the count's start, and the counted pieces of
    // every session from every workstation, added up.
    t.append({QStringLiteral("盘点总表"),
              {T("单据编号"), T("货单辅助编号"), T("单据类型"), D("填表日期"), T("库房名称"), T("盘点类别"),
               T("盘点品牌"), T("盘点货号"), T("未盘处理"), T("盲盘"), T("状态"), D("开始时间"), D("过账时间"),
               T("操作员"), T("备注")},
              {L({"单据编号"})},
              {L({"填表日期", "单据类型"})}});
    t.append({QStringLiteral("盘点账面"),
              {T("单据编号"), I("商品编码"), T("尺码"), T("颜色"), N("数量")},
              {L({"单据编号", "商品编码", "尺码", "颜色"})},
              {}});
    t.append({QStringLiteral("盘点明细"),
              {Id(), T("单据编号"), I("商品编码"), T("尺码"), T("颜色"), N("数量"), T("工作站"), T("操作员"),
               D("日期时间")},
              {},
              {L({"单据编号", "商品编码"})}});
    // Transfers between warehouses: sent (in transit), then received line by line.
    t.append({QStringLiteral("调拨总表"),
              {T("单据编号"), T("货单辅助编号"), T("单据类型"), D("填表日期"), T("调出库房"), T("调入库房"),
               T("状态"), D("发出时间"), T("发出人"), D("收货时间"), T("收货人"), T("备注")},
              {L({"单据编号"})},
              {L({"填表日期", "单据类型"})}});
    t.append({QStringLiteral("调拨明细"),
              {T("单据编号"), I("商品编码"), T("商品名称"), T("货号"), T("尺码"), T("颜色"), N("发出数量"),
               N("收到数量")},
              {L({"单据编号", "商品编码", "尺码", "颜色"})},
              {}});
    // See ArticlePairTable.
    t.append({ArticlePairTable, {T("字对"), I("商品编码")}, {}, {}, {}, L({"字对", "商品编码"})});
    // The sales of each day summed per value of each dimension the sales
    // query filters by alone (see dailySummary()): 数量, 金额合计 and 利润 of
    // the lines, 折后金额 and the tenders of the headers, 金额 of 销售支付.
    t.append({QStringLiteral("销售日汇总"),
              {T("日期"), T("维度"), T("值"), N("数量"), N("金额合计"), N("利润"), N("折后金额"), N("现金收入"),
               N("账户支付"), N("代金卷"), N("信用卡收取"), N("金额")},
              {L({"日期", "维度", "值"})},
              {}});
    // See ArticleTripleTable.
    t.append({ArticleTripleTable, {T("三字"), I("商品编码")}, {}, {}, {}, L({"三字", "商品编码"})});
    return t;
}

QVector<Table> patchTables()
{
    return {{QStringLiteral("命令表"), {T("版本号"), T("数据库"), T("sql语句")}, {}, {L({"数据库", "版本号"})}}};
}

QVector<Table> scratchTables()
{
    return {
        {QStringLiteral("销售临时表"),
         {I("商品编码"), T("商品名称"), T("尺码"), T("颜色"), T("商品类别"), N("单价"), N("销售价"), N("数量"),
          N("折扣率"), N("金额合计")},
         {},
         {}},
        // 单价 and 金额: the unit cost of a purchase receipt line (see scratchlines.h).
        {QStringLiteral("入库临时表"),
         {T("临时码"), T("商品名称"), T("货号"), I("商品编码"), N("数量"), N("单价"), N("金额")},
         {},
         {}},
        {QStringLiteral("入库尺码临时表"),
         {T("临时码"), T("尺码"), T("颜色"), T("货号"), I("商品编码"), N("数量")},
         {},
         {L({"临时码"})}},
        {QStringLiteral("出库临时表"),
         {T("临时码"), T("商品名称"), T("货号"), T("商品编码"), N("数量"), N("单价"), N("金额")},
         {},
         {}},
        {QStringLiteral("出库尺码临时表"), {T("临时码"), T("尺码"), T("颜色"), I("商品编码"), N("数量")}, {}, {L({"临时码"})}},
    };
}

// The main database's tables that later versions added, with the version in
// buding.db under which older installations get them.
const QHash<QString, QString>& laterTables()
{
    static const QHash<QString, QString> later = {{QStringLiteral("商品条码"), UnitCodeUpgradeVersion},
                                                  {QStringLiteral("销售支付"), TenderUpgradeVersion},
                                                  {QStringLiteral("钱箱记录"), TenderUpgradeVersion},
                                                  {QStringLiteral("交班记录"), TenderUpgradeVersion},
                                                  {QStringLiteral("交班明细"), TenderUpgradeVersion},
                                                  {QStringLiteral("库存流水"), StockLedgerUpgradeVersion},
                                                  {QStringLiteral("盘点总表"), StockLedgerUpgradeVersion},
                                                  {QStringLiteral("盘点账面"), StockLedgerUpgradeVersion},
                                                  {QStringLiteral("盘点明细"), StockLedgerUpgradeVersion},
                                                  {QStringLiteral("调拨总表"), StockLedgerUpgradeVersion},
                                                  {QStringLiteral("调拨明细"), StockLedgerUpgradeVersion},
                                                  {ArticlePairTable, PairSearchUpgradeVersion},
                                                  {QStringLiteral("销售日汇总"), DailySummaryUpgradeVersion},
                                                  {ArticleTripleTable, TripleSearchUpgradeVersion}};
    return later;
}

// Long texts: remarks and upgrade statements hold any length.
bool isLongText(const Column& c)
{
    return c.name == QStringLiteral("sql语句") || c.name.endsWith(QStringLiteral("备注"));
}

constexpr int kTextLength = 255;

QString typeOf(ColKind k, DbKind kind)
{
    const bool pg = kind == DbKind::Sql;
    switch (k) {
    case K::AutoId: return pg ? QStringLiteral("integer generated by default as identity primary key")
                              : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case K::Text: return pg ? QStringLiteral("varchar(%1)").arg(kTextLength) : QStringLiteral("TEXT");
    case K::NoCaseText:
        return pg ? QStringLiteral("varchar(%1)").arg(kTextLength) : QStringLiteral("TEXT COLLATE NOCASE");
    case K::Number: return pg ? QStringLiteral("numeric(19,4)") : QStringLiteral("REAL");
    case K::Integer: return pg ? QStringLiteral("integer") : QStringLiteral("INTEGER");
    case K::DateTime: return pg ? QStringLiteral("timestamp") : QStringLiteral("TEXT");
    }
    return {};
}

}  // namespace

bool addedLater(const QString& table) { return laterTables().contains(table); }

QString addedIn(const QString& table) { return laterTables().value(table); }

ArticleGrams articleGrams(int length)
{
    return length == 3 ? ArticleGrams{ArticleTripleTable, QStringLiteral("三字")} : ArticleGrams{ArticlePairTable, QStringLiteral("字对")};
}

const QVector<Table>& tables(Database which)
{
    static const QVector<Table> main = mainTables();
    static const QVector<Table> patch = patchTables();
    static const QVector<Table> scratch = scratchTables();
    switch (which) {
    case Database::Main: return main;
    case Database::Patch: return patch;
    case Database::Scratch: return scratch;
    }
    return main;
}

TableInfo tableInfo(const QString& table)
{
    for (Database which : {Database::Main, Database::Patch, Database::Scratch}) {
        for (const Table& t : tables(which)) {
            if (t.name != table) continue;
            TableInfo info;
            for (const Column& c : t.columns) {
                if (c.kind == K::AutoId && info.key.isEmpty()) info.key = QStringList{c.name};
                if ((c.kind == K::Text || c.kind == K::NoCaseText) && !isLongText(c))
                    info.textLengths.insert(c.name, kTextLength);
            }
            if (info.key.isEmpty() && !t.primaryKey.isEmpty()) info.key = t.primaryKey;
            if (info.key.isEmpty() && !t.uniqueKeys.isEmpty()) info.key = t.uniqueKeys.first();
            return info;
        }
    }
    return {};
}

namespace {

QString laterIndexSql(const Table& t, const LaterIndex& i)
{
    return QStringLiteral("create %1index %2 on %3 (%4)%5")
        .arg(i.unique ? QStringLiteral("unique ") : QString(), i.name, t.name, i.columns.join(u','),
             i.where.isEmpty() ? QString() : QStringLiteral(" where ") + i.where);
}

QString columnType(const Column& c, DbKind kind)
{
    if (kind == DbKind::Sql && isLongText(c)) return QStringLiteral("text");
    return typeOf(c.kind, kind);
}

// The statements of each table in order (create table, unique indexes,
// indexes, later indexes); the index names are numbered across the whole
// database.
QVector<QStringList> statementsByTable(Database which, DbKind kind, bool withLaterIndexes = true)
{
    QVector<QStringList> all;
    const bool pg = kind == DbKind::Sql;
    int n = 0;
    for (const Table& t : tables(which)) {
        QStringList out;
        QStringList cols;
        for (const Column& c : t.columns) cols << c.name + u' ' + columnType(c, kind);
        if (!t.primaryKey.isEmpty()) cols << QStringLiteral("primary key (%1)").arg(t.primaryKey.join(u','));
        QString sql = QStringLiteral("create table %1 (%2)").arg(t.name, cols.join(QStringLiteral(", ")));
        if (!pg) sql += t.primaryKey.isEmpty() ? QStringLiteral(" strict") : QStringLiteral(" strict, without rowid");
        out << sql;
        for (const QStringList& u : t.uniqueKeys)
            out << QStringLiteral("create unique index ux_%1 on %2 (%3)").arg(++n).arg(t.name, u.join(u','));
        for (const QStringList& i : t.indexes)
            out << QStringLiteral("create index ix_%1 on %2 (%3)").arg(++n).arg(t.name, i.join(u','));
        if (withLaterIndexes) {
            for (const LaterIndex& i : t.laterIndexes) out << laterIndexSql(t, i);
        }
        all.append(out);
    }
    return all;
}

// Indexes of the main database over more than the description says.
QStringList coveringIndexes()
{
    // The main window's stock list groups 库存总表 by article in article
    // order: this index holds every column it reads, in that order, so the
    // first screen comes without reading or sorting the whole table.
    return {QStringLiteral("create index ix_stocklist on 库存总表 (商品编码,商品名称,货号,库房名称,数量)")};
}

// The pieces of `length` neighbouring characters of the text `number` (the
// first column), with the article `id` where given, as the rows of a select
// over `from` (empty, or tables and a comma). Core SQL only, as a trigger
// allows (no CTE): json_each over an array of zeros numbers the positions.
QString gramRows(DbKind kind, int length, const QString& number, const QString& id, const QString& from = {})
{
    const QString idColumn = id.isEmpty() ? QString() : u',' + id;
    const QString n = QString::number(length), last = QString::number(length - 1);
    if (kind == DbKind::Sql)
        return QStringLiteral("select lower(substr(%1,p.i,%4))%2 from %3generate_series(1,char_length(%1)-%5) p(i)")
            .arg(number, idColumn, from.isEmpty() ? QString() : from + QStringLiteral(" lateral "), n, last);
    return QStringLiteral("select lower(substr(%1,p.key+1,%4))%2 from %3json_each('['||replace(hex(zeroblob(length(%1)-%5)),"
                          "'00','0,')||'0]') p where p.key<length(%1)-%5")
        .arg(number, idColumn, from, n, last);
}

QString addGrams(DbKind kind, const ArticleGrams& g, const QString& rows)
{
    return kind == DbKind::Sql ? QStringLiteral("insert into %1 (%2,商品编码) %3 on conflict do nothing").arg(g.table, g.column, rows)
                               : QStringLiteral("insert or ignore into %1 (%2,商品编码) %3").arg(g.table, g.column, rows);
}

// The statement that writes the pieces of every article, as an older
// installation's upgrade fills the table; harmless when run again.
QString fillGrams(DbKind kind, int length)
{
    return addGrams(kind, articleGrams(length), gramRows(kind, length, QStringLiteral("a.货号"), QStringLiteral("a.id"), QStringLiteral("商品列表 a,")));
}

// The triggers that keep the table of `length`-character pieces in step with
// 商品列表. Rows go by their key, from the pieces of the 货号 they were made
// of; an update of anything but 货号 and id (the stock postings' 数量)
// leaves them alone.
QStringList articleGramTriggers(DbKind kind, int length)
{
    const ArticleGrams g = articleGrams(length);
    const QString add = addGrams(kind, g, gramRows(kind, length, QStringLiteral("new.货号"), QStringLiteral("new.id"))) + u';';
    const QString remove = QStringLiteral("delete from %1 where 商品编码=old.id and %2 in (%3);")
                               .arg(g.table, g.column, gramRows(kind, length, QStringLiteral("old.货号"), QString()));
    if (kind == DbKind::Sql) {
        // One function for the three events; each statement harmless when run again.
        return {QStringLiteral("create or replace function %1() returns trigger language plpgsql as $$ begin "
                               "if tg_op<>'INSERT' then %2 end if; if tg_op<>'DELETE' then %3 end if; return null; end $$")
                    .arg(g.table, remove, add),
                QStringLiteral("create or replace trigger %1 after insert or delete or update of 货号,id on 商品列表 "
                               "for each row execute function %1()")
                    .arg(g.table)};
    }
    const QString head = QStringLiteral("create trigger if not exists %1_%2 after %3 on 商品列表 begin ");
    return {head.arg(g.table, QStringLiteral("ai"), QStringLiteral("insert")) + add + QStringLiteral(" end"),
            head.arg(g.table, QStringLiteral("ad"), QStringLiteral("delete")) + remove + QStringLiteral(" end"),
            head.arg(g.table, QStringLiteral("au"), QStringLiteral("update of 货号,id")) + remove + u' ' + add
                + QStringLiteral(" end")};
}

// The same statement, harmless where its table or index already exists.
QString ifNotExists(const QString& sql)
{
    for (const QString& head : {QStringLiteral("create table "), QStringLiteral("create unique index "),
                                QStringLiteral("create index ")}) {
        if (sql.startsWith(head)) return head + QStringLiteral("if not exists ") + sql.mid(head.size());
    }
    return sql;
}

}  // namespace

QStringList ddl(Database which, DbKind kind)
{
    QStringList out;
    for (const QStringList& t : statementsByTable(which, kind)) out += t;
    if (which == Database::Main)
        out += coveringIndexes() + articleGramTriggers(kind, 2) + dailySummary(kind) + articleGramTriggers(kind, 3)
               + lineGuides(kind) + lastReceiptTriggers(kind);
    return out;
}

namespace {

// The day of a timestamp as the daily summary keys it ('' for none).
QString summaryDay(DbKind kind, const QString& column)
{
    return kind == DbKind::Sql ? QStringLiteral("coalesce(to_char(%1,'YYYY-MM-DD'),'')").arg(column)
                               : QStringLiteral("coalesce(substr(%1,1,10),'')").arg(column);
}

// An upsert into the summary of the rows `select` gives (日期, 维度, 值 and
// `columns`), added up per summary row first, in key order.
QString upsertSummary(const QStringList& columns, const QString& select)
{
    QStringList sums, set;
    for (const QString& c : columns) {
        sums << QStringLiteral("sum(%1)").arg(c);
        set << QStringLiteral("%1=round(coalesce(销售日汇总.%1,0)+excluded.%1,4)").arg(c);
    }
    return QStringLiteral("insert into 销售日汇总 (日期,维度,值,%1) select 日期,维度,值,%2 from (%3) s where 值 is not null "
                          "group by 日期,维度,值 order by 日期,维度,值 on conflict (日期,维度,值) do update set %4")
        .arg(columns.join(u','), sums.join(u','), select, set.join(u','));
}

// What a sale header adds to the summary.
const QStringList& headerSums()
{
    static const QStringList s = {QStringLiteral("折后金额"), QStringLiteral("现金收入"), QStringLiteral("账户支付"),
                                  QStringLiteral("代金卷"), QStringLiteral("信用卡收取")};
    return s;
}

// The line columns a sale counts under by the values of its lines, each as
// 维度 "单含" + column: a sale counts once under every value at least one of
// its lines has.
const QStringList& saleValueColumns()
{
    static const QStringList c = {QStringLiteral("商品类别"), QStringLiteral("尺码"), QStringLiteral("颜色")};
    return c;
}

// The 销售明细表.销售单号 of a header row `h` (see LineKey of the sales query).
QString lineKeyOf(const QString& h)
{
    return QStringLiteral("case when %1.销售类型='零售' then %1.销售辅助单号 else %1.销售单号 end").arg(h);
}

// The day and sums of the headers whose lines carry the sale key `key`:
// retail headers by 销售辅助单号, the others by 销售单号 (each by its index).
QString headersOfKey(const QString& key)
{
    QStringList heads;
    for (const QString& where : {QStringLiteral("销售类型='零售' and 销售辅助单号=%1"),
                                 QStringLiteral("销售单号=%1 and (销售类型 is null or 销售类型<>'零售')")})
        heads << QStringLiteral("select 日期时间,%1 from 销售总表 where ").arg(headerSums().join(u',')) + where.arg(key);
    return heads.join(QStringLiteral(" union all "));
}

// On PostgreSQL the till writes header, tenders and lines in one statement,
// whose statement triggers all see them all: the lines' and tenders' own
// triggers find the header there, so the header's insert trigger (over its
// transition table `rows`) takes only the rows `alias` written by earlier
// statements, those with another xmin or cmin than the header row of `r`.
// Empty for every other trigger.
QString notWithHeader(DbKind kind, const QString& r, int sign, const QString& rows, const QString& alias)
{
    if (kind != DbKind::Sql || rows.isEmpty() || sign < 0) return {};
    return QStringLiteral(" and not exists (select 1 from 销售总表 t where t.销售单号=%1.销售单号 and t.xmin=%2.xmin and t.cmin=%2.cmin)")
        .arg(r, alias);
}

// The statement a trigger of 销售明细表 or 销售总表 runs for the sales'
// values (saleValueColumns()), adding `sign` times the headers' sums; `r`
// and `rows` as for addToSummary(). A value counts while the header and at
// least one line with it are there:
// - a line: for each value no OTHER line of its sale has (other: not the
//   row itself, nor a row of the same statement), the headers its sale key
//   belongs to; an update runs as a delete and an insert of the row, each
//   looking at the other lines only;
// - a header: its day's rows of each distinct value among its lines (see
//   notWithHeader()).
// PostgreSQL's row triggers run when the statement has changed every row, so
// there an update of lines goes through changeSaleValues() instead.
QString addSaleValues(DbKind kind, const QString& table, const QString& r, int sign, const QString& rows)
{
    const bool pg = kind == DbKind::Sql;
    const bool statement = !rows.isEmpty();
    const QString minus = sign < 0 ? QStringLiteral("-") : QString();
    const auto sumsOf = [&](const QString& h) {
        QStringList v;
        for (const QString& c : headerSums()) v << minus + QStringLiteral("coalesce(%1.%2,0) as %2").arg(h, c);
        return v.join(u',');
    };
    const QString text = pg ? QStringLiteral("::varchar") : QString();
    QStringList values;
    if (table == QStringLiteral("销售明细表")) {
        for (const QString& c : saleValueColumns()) {
            const QString others = statement ? QStringLiteral("not exists (select 1 from %1 n where n.编号=o.编号)").arg(rows)
                                             : QStringLiteral("o.编号<>%1.编号").arg(r);
            values << QStringLiteral("select %1%2.销售单号 as 单号,'单含%3'%4 as 维度,%2.%3 as 值%5 where not exists (select 1 "
                                     "from 销售明细表 o where o.销售单号=%2.销售单号 and o.%3=%2.%3 and %6)")
                          .arg(statement ? QStringLiteral("distinct ") : QString(), r, c, text,
                               statement ? QStringLiteral(" from %1 %2").arg(rows, r) : QString(), others);
        }
        const QString key = statement ? QStringLiteral("v.单号") : r + QStringLiteral(".销售单号");
        return upsertSummary(headerSums(), QStringLiteral("select %1 as 日期,v.维度,v.值,%2 from (%3) v cross join %4(%5) h")
                                               .arg(summaryDay(kind, QStringLiteral("h.日期时间")), sumsOf(QStringLiteral("h")),
                                                    values.join(QStringLiteral(" union all ")),
                                                    statement ? QStringLiteral("lateral ") : QString(), headersOfKey(key)));
    }
    const QString sameStatement = notWithHeader(kind, r, sign, rows, QStringLiteral("l"));
    for (const QString& c : saleValueColumns())
        values << QStringLiteral("select distinct '单含%1'%2 as 维度,l.%1 as 值 from 销售明细表 l where l.销售单号=%3%4")
                      .arg(c, text, lineKeyOf(r), sameStatement);
    return upsertSummary(headerSums(), QStringLiteral("select %1 as 日期,v.维度,v.值,%2%3(%4) v")
                                           .arg(summaryDay(kind, r + QStringLiteral(".日期时间")), sumsOf(r),
                                                statement ? QStringLiteral(" from %1 %2 cross join lateral ").arg(rows, r)
                                                          : QStringLiteral(" from "),
                                                values.join(QStringLiteral(" union all "))));
}

// PostgreSQL's statement trigger of an update of 销售明细表: for each
// sale key and value among the old and new rows (旧行, 新行), whether it was
// there before (a line of the table the update left alone, or an old row)
// and is there now, and the headers' sums moved by the difference.
QString changeSaleValues(DbKind kind)
{
    QStringList changes;
    for (const QString& c : saleValueColumns()) {
        const QString lines = QStringLiteral("select 1 from 销售明细表 o where o.销售单号=p.单号 and o.%1=p.值").arg(c);
        changes << QStringLiteral("select p.单号,p.维度,p.值,case when exists (%2) then 1 else 0 end-case when exists (%2 and not "
                                  "exists (select 1 from 新行 n where n.编号=o.编号)) or exists (select 1 from 旧行 d where "
                                  "d.销售单号=p.单号 and d.%1=p.值) then 1 else 0 end as 变 from (select 销售单号 as 单号,"
                                  "'单含%1'::varchar as 维度,%1 as 值 from 旧行 union select 销售单号,'单含%1',%1 from 新行) p "
                                  "where p.值 is not null")
                       .arg(c, lines);
    }
    QStringList sums;
    for (const QString& c : headerSums()) sums << QStringLiteral("v.变*coalesce(h.%1,0) as %1").arg(c);
    return upsertSummary(headerSums(), QStringLiteral("select %1 as 日期,v.维度,v.值,%2 from (%3) v cross join lateral (%4) h "
                                                      "where v.变<>0")
                                           .arg(summaryDay(kind, QStringLiteral("h.日期时间")), sums.join(u','),
                                                changes.join(QStringLiteral(" union all ")), headersOfKey(QStringLiteral("v.单号"))));
}

// The summary statements of a trigger: each adds `sign` times the rows of
// `table` to the rows of their days. Row triggers pass the row `r` (new or
// old); PostgreSQL's statement triggers pass its transition table `rows`,
// whose rows `r` stand for. Each statement adds its rows up per summary row
// first (in key order, the order every posting takes them in) and upserts.
QString addToSummary(DbKind kind, const QString& table, const QString& r, int sign, const QString& rows = {})
{
    const bool pg = kind == DbKind::Sql;
    const auto dayOf = [&](const QString& column) { return summaryDay(kind, column); };
    const QString minus = sign < 0 ? QStringLiteral("-") : QString();
    const auto values = [&](const QStringList& columns, const QString& from) {
        QStringList v;
        for (const QString& c : columns) v << minus + QStringLiteral("coalesce(%1.%2,0) as %2").arg(from, c);
        return v.join(u',');
    };
    // The source of a select: the trigger's row, or every row of the statement.
    const QString from = rows.isEmpty() ? QStringLiteral(" from ") : QStringLiteral(" from %1 %2 cross join ").arg(rows, r);
    const QString fromSubquery = rows.isEmpty() ? from : from + QStringLiteral("lateral ");
    const auto upsert = upsertSummary;
    const QString text = pg ? QStringLiteral("::varchar") : QString();
    const QString day = dayOf(r + QStringLiteral(".日期时间")) + QStringLiteral(" as 日期");
    const QStringList lineSums = {QStringLiteral("数量"), QStringLiteral("金额合计"), QStringLiteral("利润")};
    if (table == QStringLiteral("销售明细表")) {
        // Every line, and the lines of each cashier, category, size and
        // colour; the returns (数量<0) apart.
        QStringList dims = {QStringLiteral("select '全部' as 维度,''%1 as 值").arg(text)};
        for (const char* c : {"操作员", "商品类别", "尺码", "颜色"})
            dims << QStringLiteral("select '%1',%2.%1").arg(QString::fromUtf8(c), r);
        dims << QStringLiteral("select '退货','' where %1.数量<0").arg(r);
        // The guide is on the header: the line counts under the guide of every
        // sale whose lines carry its number (see LineKey of the sales query).
        const QString guides = QStringLiteral(
            "select h.导购员 as 值 from 销售总表 h where h.销售类型='零售' and h.销售辅助单号=%1.销售单号 union "
            "select h.导购员 from 销售总表 h where h.销售单号=%1.销售单号 and (h.销售类型 is null or h.销售类型<>'零售')").arg(r);
        return upsert(lineSums, QStringLiteral("select %1,d.维度,d.值,%2%3(%4) d").arg(day, values(lineSums, r), fromSubquery,
                                                                                       dims.join(QStringLiteral(" union all "))))
               + u';'
               + upsert(lineSums, QStringLiteral("select %1,'导购员' as 维度,g.值,%2%3(%4) g").arg(day, values(lineSums, r), fromSubquery, guides))
               + (pg && rows.isEmpty() ? QString() : u';' + addSaleValues(kind, table, r, sign, rows));
    }
    if (table == QStringLiteral("销售总表")) {
        // Every sale, and the sales of each cashier and guide; with them the
        // sale's rows of 销售支付 by tender and its lines under its guide (a
        // new header on PostgreSQL: see notWithHeader()).
        const QStringList& sums = headerSums();
        const QString dims = QStringLiteral("select '全部' as 维度,''%2 as 值 union all select '操作员',%1.操作员 "
                                            "union all select '导购员',%1.导购员").arg(r, text);
        const QString head = upsert(sums, QStringLiteral("select %1,d.维度,d.值,%2%3(%4) d").arg(day, values(sums, r), fromSubquery, dims))
                             + u';' + addSaleValues(kind, table, r, sign, rows);
        return head + u';'
               + upsert({QStringLiteral("金额")},
                        QStringLiteral("select %1,'支付方式' as 维度,p.方式 as 值,%2coalesce(p.金额,0) as 金额%3销售支付 p "
                                       "where p.销售单号=%4.销售单号%5")
                            .arg(day, minus, from, r, notWithHeader(kind, r, sign, rows, QStringLiteral("p"))))
               + u';'
               + upsert(lineSums, QStringLiteral("select %1 as 日期,'导购员' as 维度,%4.导购员 as 值,%2coalesce(l.数量,0) as 数量,"
                                                 "%2coalesce(l.金额合计,0) as 金额合计,%2coalesce(l.利润,0) as 利润%3销售明细表 l "
                                                 "where l.销售单号=case when %4.销售类型='零售' then %4.销售辅助单号 else %4.销售单号 end%5")
                                      .arg(dayOf(QStringLiteral("l.日期时间")), minus, from, r,
                                           notWithHeader(kind, r, sign, rows, QStringLiteral("l"))));
    }
    // 销售支付: a tender counts while its sale's header is there, and so do
    // the lines under the sale's guide: a deleted or changed header takes them
    // along, a new one brings them.
    return upsert({QStringLiteral("金额")},
                  QStringLiteral("select %1 as 日期,'支付方式' as 维度,%2.方式 as 值,%3%4销售总表 h where h.销售单号=%2.销售单号")
                      .arg(dayOf(QStringLiteral("h.日期时间")), r, values({QStringLiteral("金额")}, r), from));
}

// The columns whose change moves a row of `table` in the summary.
QString summedColumns(const QString& table)
{
    if (table == QStringLiteral("销售明细表")) return QStringLiteral("销售单号,日期时间,操作员,商品类别,尺码,颜色,数量,金额合计,利润");
    if (table == QStringLiteral("销售总表"))
        return QStringLiteral("销售单号,销售辅助单号,销售类型,日期时间,操作员,导购员,折后金额,现金收入,账户支付,代金卷,信用卡收取");
    return QStringLiteral("销售单号,方式,金额");
}

const QStringList& summarisedTables()
{
    static const QStringList t = {QStringLiteral("销售明细表"), QStringLiteral("销售总表"), QStringLiteral("销售支付")};
    return t;
}

}  // namespace

QStringList dailySummary(DbKind kind)
{
    QStringList out;
    for (const QString& t : summarisedTables()) {
        const QString name = t + QStringLiteral("_日汇总");
        const QString columns = summedColumns(t);
        if (kind == DbKind::Sql) {
            // Inserts and deletes once per statement, over all its rows (a
            // sale's lines come in one statement); updates row by row, as
            // only a change of the summed columns moves anything.
            out << QStringLiteral("create or replace function %1() returns trigger language plpgsql as $$ begin "
                                  "if tg_op='INSERT' then %2; elsif tg_op='DELETE' then %3; end if; return null; end $$")
                       .arg(name, addToSummary(kind, t, QStringLiteral("r"), 1, QStringLiteral("新行")),
                            addToSummary(kind, t, QStringLiteral("r"), -1, QStringLiteral("旧行")));
            out << QStringLiteral("create or replace function %1_改() returns trigger language plpgsql as $$ begin %2; %3; "
                                  "return null; end $$")
                       .arg(name, addToSummary(kind, t, QStringLiteral("old"), -1), addToSummary(kind, t, QStringLiteral("new"), 1));
            out << QStringLiteral("create or replace trigger %1_增 after insert on %2 referencing new table as 新行 "
                                  "for each statement execute function %1()").arg(name, t);
            out << QStringLiteral("create or replace trigger %1_删 after delete on %2 referencing old table as 旧行 "
                                  "for each statement execute function %1()").arg(name, t);
            out << QStringLiteral("create or replace trigger %1_改 after update of %2 on %3 for each row "
                                  "execute function %1_改()").arg(name, columns, t);
            if (t == QStringLiteral("销售明细表")) {
                // The sales' values, once per statement (an update trigger
                // with transition tables takes no column list).
                // An update that leaves every line's sale and values as they
                // were (a guide written on the lines, 可退数量) moves nothing:
                // it is told apart by two set differences, however many rows
                // it changed, before the per-row work of changeSaleValues.
                const QString keyed = QStringLiteral("select 销售单号,") + saleValueColumns().join(u',') + QStringLiteral(" from ");
                out << QStringLiteral("create or replace function %1_值() returns trigger language plpgsql as $$ begin if exists "
                                      "(%3旧行 except %3新行) or exists (%3新行 except %3旧行) then %2; end if; "
                                      "return null; end $$").arg(name, changeSaleValues(kind), keyed);
                out << QStringLiteral("create or replace trigger %1_值 after update on %2 referencing old table as 旧行 "
                                      "new table as 新行 for each statement execute function %1_值()").arg(name, t);
            }
            continue;
        }
        const QString ins = addToSummary(kind, t, QStringLiteral("new"), 1);
        const QString del = addToSummary(kind, t, QStringLiteral("old"), -1);
        // One statement writes one table here, so a new header takes along
        // the tenders and lines written before it, in whichever order they come.
        out << QStringLiteral("create trigger if not exists %1_ai after insert on %2 begin %3; end").arg(name, t, ins);
        out << QStringLiteral("create trigger if not exists %1_ad after delete on %2 begin %3; end").arg(name, t, del);
        out << QStringLiteral("create trigger if not exists %1_au after update of %2 on %3 begin %4; %5; end")
                   .arg(name, columns, t, del, ins);
    }
    return out;
}

QStringList dailySummaryTriggers(DbKind kind)
{
    QStringList names;
    for (const QString& t : summarisedTables()) {
        if (kind == DbKind::Sql) names << t + QStringLiteral("_日汇总") << t + QStringLiteral("_日汇总_改");
        if (kind == DbKind::Sql && t == QStringLiteral("销售明细表")) names << t + QStringLiteral("_日汇总_值");
        else
            for (const char* e : {"_ai", "_ad", "_au"}) names << t + QStringLiteral("_日汇总") + QString::fromLatin1(e);
    }
    return names;
}

namespace {

// The rows of the sales' values (see addSaleValues()) computed afresh: each
// header under every distinct value among its lines.
QString insertSaleValues(DbKind kind)
{
    const QString text = kind == DbKind::Sql ? QStringLiteral("::varchar") : QString();
    QStringList values, sums, columns;
    for (const QString& c : saleValueColumns())
        values << QStringLiteral("select distinct 销售单号,'单含%1'%2 as 维度,%1 as 值 from 销售明细表 where %1 is not null").arg(c, text);
    for (const QString& c : headerSums()) {
        sums << QStringLiteral("round(sum(%1),4)").arg(c);
        columns << QStringLiteral("coalesce(h.%1,0) as %1").arg(c);
    }
    return QStringLiteral("insert into 销售日汇总 (日期,维度,值,%1) select 日期,维度,值,%2 from (select %3 as 日期,v.维度,v.值,%4 "
                          "from 销售总表 h join (%5) v on v.销售单号=%6) s group by 日期,维度,值")
        .arg(headerSums().join(u','), sums.join(u','), summaryDay(kind, QStringLiteral("h.日期时间")), columns.join(u','),
             values.join(QStringLiteral(" union all ")), lineKeyOf(QStringLiteral("h")));
}

}  // namespace

QStringList fillDailySummary(DbKind kind)
{
    // Computed afresh from the rows as they are: run again, it gives the same.
    // The lines are first grouped by day and every value they are summed by,
    // then spread over the dimensions.
    const bool pg = kind == DbKind::Sql;
    const auto dayOf = [&](const QString& column) { return summaryDay(kind, column); };
    const QString text = pg ? QStringLiteral("::varchar") : QString();
    const QString lines =
        QStringLiteral("select %1 as 日期,操作员,商品类别,尺码,颜色,case when 数量<0 then 1 else 0 end as 退,sum(coalesce(数量,0)) as 数量,"
                       "sum(coalesce(金额合计,0)) as 金额合计,sum(coalesce(利润,0)) as 利润 from 销售明细表 group by 1,2,3,4,5,6")
            .arg(dayOf(QStringLiteral("日期时间")));
    const QString lineDims =
        QStringLiteral("select '全部' as 维度,1 as n union all select '操作员',2 union all select '商品类别',3 "
                       "union all select '尺码',4 union all select '颜色',5 union all select '退货',6");
    const QString lineValue = QStringLiteral("case d.n when 2 then l.操作员 when 3 then l.商品类别 when 4 then l.尺码 "
                                             "when 5 then l.颜色 else ''%1 end").arg(text);
    const QString headDims = QStringLiteral("select '全部' as 维度,1 as n union all select '操作员',2 union all select '导购员',3");
    const QString headValue = QStringLiteral("case d.n when 2 then h.操作员 when 3 then h.导购员 else ''%1 end").arg(text);
    // A column the branch does not sum (typed: PostgreSQL resolves a union pair by pair).
    const QString none = pg ? QStringLiteral("null::numeric") : QStringLiteral("null");
    return {
        QStringLiteral("delete from 销售日汇总"),
        QStringLiteral("insert into 销售日汇总 (日期,维度,值,数量,金额合计,利润,折后金额,现金收入,账户支付,代金卷,信用卡收取,金额) "
                       "select 日期,维度,值,round(sum(数量),4),round(sum(金额合计),4),round(sum(利润),4),round(sum(折后金额),4),"
                       "round(sum(现金收入),4),round(sum(账户支付),4),round(sum(代金卷),4),round(sum(信用卡收取),4),round(sum(金额),4) from ("
                       "select l.日期,d.维度,%2 as 值,l.数量,l.金额合计,l.利润,%7 as 折后金额,%7 as 现金收入,%7 as 账户支付,"
                       "%7 as 代金卷,%7 as 信用卡收取,%7 as 金额 from (%1) l cross join (%3) d where d.n<6 or l.退=1 "
                       "union all select %4,d.维度,%5,%7,%7,%7,coalesce(h.折后金额,0),coalesce(h.现金收入,0),coalesce(h.账户支付,0),"
                       "coalesce(h.代金卷,0),coalesce(h.信用卡收取,0),%7 from 销售总表 h cross join (%6) d "
                       "union all select %4,'支付方式',p.方式,%7,%7,%7,%7,%7,%7,%7,%7,coalesce(p.金额,0) "
                       "from 销售支付 p join 销售总表 h on h.销售单号=p.销售单号 where p.方式 is not null "
                       "union all select %8,'导购员',g.导购员,coalesce(l.数量,0),coalesce(l.金额合计,0),coalesce(l.利润,0),%7,%7,%7,%7,%7,%7 "
                       "from 销售明细表 l join (select distinct case when 销售类型='零售' then 销售辅助单号 else 销售单号 end as 单号,导购员 "
                       "from 销售总表 where 导购员 is not null) g on l.销售单号=g.单号"
                       ") s where 值 is not null group by 日期,维度,值")
            .arg(lines, lineValue, lineDims, dayOf(QStringLiteral("h.日期时间")), headValue, headDims, none,
                 dayOf(QStringLiteral("l.日期时间"))),
        insertSaleValues(kind)};
}

QStringList fillSaleValueSummary(DbKind kind)
{
    QStringList dims;
    for (const QString& c : saleValueColumns()) dims << QStringLiteral("'单含%1'").arg(c);
    return {QStringLiteral("delete from 销售日汇总 where 维度 in (%1)").arg(dims.join(u',')), insertSaleValues(kind)};
}

namespace {

// The guide of the sale whose lines carry the key `key` (null without one).
QString guideOfKey(const QString& key)
{
    return QStringLiteral("coalesce((select max(h.导购员) from 销售总表 h where h.销售类型='零售' and h.销售辅助单号=%1),"
                          "(select max(h.导购员) from 销售总表 h where h.销售单号=%1 and (h.销售类型 is null or h.销售类型<>'零售')))")
        .arg(key);
}

// Sets the guide of the lines `where` selects from their sale's header,
// writing only the lines whose guide differs. On PostgreSQL (in plpgsql) no
// update runs at all when none differs: every update statement on the lines
// would wake their statement triggers.
QString refreshLineGuides(DbKind kind, const QString& where)
{
    const QString differs = QStringLiteral("%1 and 导购员 %2 %3")
                                .arg(where, kind == DbKind::Sql ? QStringLiteral("is distinct from") : QStringLiteral("is not"),
                                     guideOfKey(QStringLiteral("销售明细表.销售单号")));
    const QString update = QStringLiteral("update 销售明细表 set 导购员=%1 where %2")
                               .arg(guideOfKey(QStringLiteral("销售明细表.销售单号")), differs);
    if (kind != DbKind::Sql) return update;
    return QStringLiteral("if exists (select 1 from 销售明细表 where %1) then %2; end if").arg(differs, update);
}

}  // namespace

QStringList lineGuides(DbKind kind)
{
    // A new or renumbered line takes its sale's guide; a header written,
    // changed or deleted gives its guide to the lines of its old and new key.
    // The till writes the guide into its lines itself: there the triggers
    // only look. On PostgreSQL the row triggers run at the end of the
    // statement, so a header and lines written by one statement find each other.
    const QString line = refreshLineGuides(kind, QStringLiteral("编号=new.编号"));
    const auto ofHeader = [&](const QString& r) {
        return refreshLineGuides(kind, QStringLiteral("销售单号=") + lineKeyOf(r));
    };
    const QString headerColumns = QStringLiteral("销售单号,销售辅助单号,销售类型,导购员");
    if (kind == DbKind::Sql) {
        return {QStringLiteral("create or replace function 销售明细表_导购员() returns trigger language plpgsql as $$ begin "
                               "%1; return null; end $$").arg(line),
                QStringLiteral("create or replace trigger 销售明细表_导购员 after insert or update of 销售单号,导购员 on 销售明细表 "
                               "for each row execute function 销售明细表_导购员()"),
                QStringLiteral("create or replace function 销售总表_导购员() returns trigger language plpgsql as $$ begin "
                               "if tg_op<>'INSERT' then %1; end if; if tg_op<>'DELETE' then %2; end if; return null; end $$")
                    .arg(ofHeader(QStringLiteral("old")), ofHeader(QStringLiteral("new"))),
                QStringLiteral("create or replace trigger 销售总表_导购员 after insert or delete or update of %1 on 销售总表 "
                               "for each row execute function 销售总表_导购员()").arg(headerColumns)};
    }
    const QString head = QStringLiteral("create trigger if not exists %1_导购员_%2 after %3 on %1 begin %4; end");
    return {head.arg(QStringLiteral("销售明细表"), QStringLiteral("ai"), QStringLiteral("insert"), line),
            head.arg(QStringLiteral("销售明细表"), QStringLiteral("au"), QStringLiteral("update of 销售单号,导购员"), line),
            head.arg(QStringLiteral("销售总表"), QStringLiteral("ai"), QStringLiteral("insert"), ofHeader(QStringLiteral("new"))),
            head.arg(QStringLiteral("销售总表"), QStringLiteral("ad"), QStringLiteral("delete"), ofHeader(QStringLiteral("old"))),
            head.arg(QStringLiteral("销售总表"), QStringLiteral("au"), QStringLiteral("update of ") + headerColumns,
                     ofHeader(QStringLiteral("old")) + QStringLiteral("; ") + ofHeader(QStringLiteral("new")))};
}

QStringList fillLineGuides(DbKind kind)
{
    // Each key's guide once, joined to its lines; a line keeps a guide
    // already equal. Run again, it writes nothing.
    const QString differs = kind == DbKind::Sql ? QStringLiteral("is distinct from") : QStringLiteral("is not");
    return {QStringLiteral("update 销售明细表 set 导购员=g.导购员 from (select 单号,max(导购员) as 导购员 from (select "
                           "销售辅助单号 as 单号,导购员 from 销售总表 where 销售类型='零售' union all select 销售单号,导购员 "
                           "from 销售总表 where 销售类型 is null or 销售类型<>'零售') k group by 单号) g "
                           "where 销售明细表.销售单号=g.单号 and 销售明细表.导购员 %1 g.导购员").arg(differs)};
}

namespace {

// The day of the last purchase receipt of `article` in `warehouse`: one
// look-up in the index 出库入库明细表_商品.
QString lastReceiptOf(const QString& article, const QString& warehouse)
{
    return QStringLiteral("(select max(r.填表日期) from 出库入库明细表 r where r.商品编码=%1 and r.库房名称=%2 "
                          "and r.单据类型='采购入库')")
        .arg(article, warehouse);
}

// The stock row of the receipt line `line` (old or new) takes its day from
// the receipts, if it held the line's day (only then can the line have been
// its last); `line` was a purchase receipt line.
QString recomputeLastReceipt(const QString& line)
{
    return QStringLiteral("update 库存总表 set 最后入库=%2 where 商品编码=%1.商品编码 and 库房名称=%1.库房名称 "
                          "and 最后入库=%1.填表日期 and %1.单据类型='采购入库'")
        .arg(line, lastReceiptOf(line + QStringLiteral(".商品编码"), line + QStringLiteral(".库房名称")));
}

// The stock row of the purchase receipt line `line` moves up to its day. A
// document has locked its stock rows before it writes its lines, and a row
// whose day stays is not written.
QString raiseLastReceipt(const QString& line)
{
    return QStringLiteral("update 库存总表 set 最后入库=%1.填表日期 where 商品编码=%1.商品编码 and 库房名称=%1.库房名称 "
                          "and (最后入库 is null or 最后入库<%1.填表日期) and %1.单据类型='采购入库'")
        .arg(line);
}

// A new (or renamed) stock row takes its day from the receipts already there.
QString stockRowLastReceipt(const QString& row)
{
    return QStringLiteral("update 库存总表 set 最后入库=%2 where 商品编码=%1.商品编码 and 库房名称=%1.库房名称")
        .arg(row, lastReceiptOf(row + QStringLiteral(".商品编码"), row + QStringLiteral(".库房名称")));
}

}  // namespace

QStringList lastReceiptTriggers(DbKind kind)
{
    const QString lines = QStringLiteral("出库入库明细表_最后入库"), rows = QStringLiteral("库存总表_最后入库");
    const QString lineColumns = QStringLiteral("商品编码,库房名称,单据类型,填表日期");
    if (kind == DbKind::Sql) {
        return {QStringLiteral("create or replace function %1() returns trigger language plpgsql as $$ begin "
                               "if tg_op<>'INSERT' then %2; end if; if tg_op<>'DELETE' then %3; end if; return null; end $$")
                    .arg(lines, recomputeLastReceipt(QStringLiteral("old")), raiseLastReceipt(QStringLiteral("new"))),
                QStringLiteral("create or replace trigger %1 after insert or delete or update of %2 on 出库入库明细表 "
                               "for each row execute function %1()")
                    .arg(lines, lineColumns),
                // After the insert: an upsert whose row was there already passes it by.
                QStringLiteral("create or replace function %1() returns trigger language plpgsql as $$ begin %2; "
                               "return null; end $$")
                    .arg(rows, stockRowLastReceipt(QStringLiteral("new"))),
                QStringLiteral("create or replace trigger %1 after insert or update of 商品编码,库房名称 on 库存总表 "
                               "for each row execute function %1()")
                    .arg(rows)};
    }
    const QString head = QStringLiteral("create trigger if not exists %1_%2 after %3 on %4 begin %5; end");
    const QString table = QStringLiteral("出库入库明细表"), stock = QStringLiteral("库存总表");
    return {head.arg(lines, QStringLiteral("ai"), QStringLiteral("insert"), table, raiseLastReceipt(QStringLiteral("new"))),
            head.arg(lines, QStringLiteral("ad"), QStringLiteral("delete"), table, recomputeLastReceipt(QStringLiteral("old"))),
            head.arg(lines, QStringLiteral("au"), QStringLiteral("update of ") + lineColumns, table,
                     recomputeLastReceipt(QStringLiteral("old")) + QStringLiteral("; ") + raiseLastReceipt(QStringLiteral("new"))),
            head.arg(rows, QStringLiteral("ai"), QStringLiteral("insert"), stock, stockRowLastReceipt(QStringLiteral("new"))),
            head.arg(rows, QStringLiteral("au"), QStringLiteral("update of 商品编码,库房名称"), stock,
                     stockRowLastReceipt(QStringLiteral("new")))};
}

QString fillLastReceipt()
{
    // A row without a day and without receipts stays as it is: most rows of
    // a large shop, which the upgrade need not write.
    return QStringLiteral("update 库存总表 set 最后入库=%1 where 最后入库 is not null or exists (select 1 from 出库入库明细表 r "
                          "where r.商品编码=库存总表.商品编码 and r.库房名称=库存总表.库房名称 and r.单据类型='采购入库')")
        .arg(lastReceiptOf(QStringLiteral("库存总表.商品编码"), QStringLiteral("库存总表.库房名称")));
}

QStringList substringIndexes()
{
    return {QStringLiteral("create extension if not exists pg_trgm"),
            QStringLiteral("create index ix_trgm_stock on 库存总表 using gin (货号 gin_trgm_ops)"),
            QStringLiteral("create index ix_trgm_article on 商品列表 using gin (货号 gin_trgm_ops)")};
}

QStringList articleNumberIndex()
{
    return {QStringLiteral("create virtual table 商品列表_货号 using fts5(货号, content='商品列表', content_rowid='id', "
                           "tokenize='trigram')"),
            QStringLiteral("create trigger 商品列表_货号_ai after insert on 商品列表 begin "
                           "insert into 商品列表_货号(rowid,货号) values (new.id,new.货号); end"),
            QStringLiteral("create trigger 商品列表_货号_ad after delete on 商品列表 begin "
                           "insert into 商品列表_货号(商品列表_货号,rowid,货号) values ('delete',old.id,old.货号); end"),
            QStringLiteral("create trigger 商品列表_货号_au after update of 货号 on 商品列表 begin "
                           "insert into 商品列表_货号(商品列表_货号,rowid,货号) values ('delete',old.id,old.货号); "
                           "insert into 商品列表_货号(rowid,货号) values (new.id,new.货号); end")};
}

QStringList upgradeIndexes(DbKind kind)
{
    // The indexes of later tables and later columns come with them.
    const QVector<Table>& main = tables(Database::Main);
    const QVector<QStringList> byTable = statementsByTable(Database::Main, kind, false);
    QStringList all;
    for (qsizetype i = 0; i < main.size(); ++i) {
        if (!laterTables().contains(main[i].name)) all += byTable[i];
    }
    all += coveringIndexes();
    if (kind == DbKind::Sql) all += substringIndexes();
    QStringList out;
    const QString plain = QStringLiteral("create index ");
    for (const QString& s : all) {
        if (s.startsWith(plain)) out << ifNotExists(s);
        else if (s.contains(QLatin1String("if not exists"))) out << s;
    }
    return out;
}

QStringList upgradeTables(DbKind kind, const QString& version)
{
    const QVector<Table>& main = tables(Database::Main);
    const QVector<QStringList> byTable = statementsByTable(Database::Main, kind);
    QStringList out;
    for (qsizetype i = 0; i < main.size(); ++i) {
        if (laterTables().value(main[i].name) != version) continue;
        for (const QString& s : byTable[i]) out << ifNotExists(s);
    }
    // Columns and indexes this version added to tables older than it.
    for (const Table& t : main) {
        if (laterTables().value(t.name) == version) continue;
        for (const Column& c : t.columns) {
            if (c.since != version) continue;
            out << QStringLiteral("alter table %1 add column %2%3 %4")
                       .arg(t.name, kind == DbKind::Sql ? QStringLiteral("if not exists ") : QString(), c.name,
                            columnType(c, kind));
        }
        for (const LaterIndex& i : t.laterIndexes) {
            if (i.since == version) out << ifNotExists(laterIndexSql(t, i));
        }
    }
    out += dataUpgrades(kind, version);
    return out;
}

QStringList dataUpgrades(DbKind kind, const QString& version)
{
    QStringList out;
    if (version == TenderUpgradeVersion) {
        // The tenders of retail sales posted before 销售支付 existed, from
        // their header columns; a sale that has rows already is left alone.
        out << QStringLiteral(
            "insert into 销售支付 (销售单号,方式,金额) select 销售单号,方式,金额 from ("
            "select 销售单号,'现金' as 方式,现金收入 as 金额 from 销售总表 where 销售类型='零售' and 现金收入<>0 "
            "union all select 销售单号,'代金卷',代金卷 from 销售总表 where 销售类型='零售' and 代金卷<>0 "
            "union all select 销售单号,'储值支付',账户支付 from 销售总表 where 销售类型='零售' and 账户支付<>0 "
            "union all select 销售单号,'信用卡',信用卡收取 from 销售总表 where 销售类型='零售' and 信用卡收取<>0 "
            "union all select 销售单号,'签单',折后金额 from 销售总表 where 销售类型='零售' and 收款方式='签单' and 折后金额<>0"
            ") 旧 where not exists (select 1 from 销售支付 where 销售支付.销售单号=旧.销售单号)");
    }
    if (version == StockLedgerUpgradeVersion) out << openingLedger(kind);
    if (version == PairSearchUpgradeVersion) {
        // PostgreSQL found two characters by trigram indexes of 货号 with
        // every character doubled; the pairs serve it now, as on SQLite.
        if (kind == DbKind::Sql) out << QStringLiteral("drop index if exists ix_pair_stock") << QStringLiteral("drop index if exists ix_pair_article");
        out << articleGramTriggers(kind, 2) << fillGrams(kind, 2);
    }
    if (version == DailySummaryUpgradeVersion) out << dailySummary(kind) << fillDailySummary(kind);
    if (version == SalesQueryUpgradeVersion) out << lineGuides(kind) << fillLineGuides(kind);
    if (version == LastReceiptUpgradeVersion) out << lastReceiptTriggers(kind) << fillLastReceipt();
    if (version == TripleSearchUpgradeVersion) out << articleGramTriggers(kind, 3) << fillGrams(kind, 3);
    if (version == SaleValueSummaryUpgradeVersion) {
        // The triggers of lines and headers now also keep the sales' values:
        // SQLite's are made anew (PostgreSQL's functions are replaced).
        if (kind != DbKind::Sql)
            for (const QString& name : dailySummaryTriggers(kind)) out << QStringLiteral("drop trigger if exists ") + name;
        out << dailySummary(kind) << fillSaleValueSummary(kind);
    }
    return out;
}

QString openingLedger(DbKind kind)
{
    // One opening movement per unit in stock, into an empty ledger only: run
    // again, it finds the openings (or later movements) and adds nothing.
    const QString now = kind == DbKind::Sql ? QStringLiteral("date_trunc('second',localtimestamp)")
                                            : QStringLiteral("datetime('now','localtime')");
    return QStringLiteral("insert into 库存流水 (单据编号,单据类型,日期时间,操作员,商品编码,尺码,颜色,库房名称,数量) "
                          "select '','期初',%1,'',商品编码,商品尺码,颜色,库房名称,round(数量,4) from 库存尺码表 "
                          "where coalesce(数量,0)<>0 and not exists (select 1 from 库存流水)")
        .arg(now);
}

AddedColumn addedColumn(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("^alter table (\\S+) add column (?:if not exists )?(\\S+) "));
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch()) return {};
    return {m.captured(1), m.captured(2)};
}

QVector<Upgrade> upgrades(DbKind kind)
{
    // Every version that tags a table, a column or an index, oldest first.
    QStringList versions{UnitCodeUpgradeVersion};
    for (const Table& t : tables(Database::Main)) {
        versions << laterTables().value(t.name);
        for (const Column& c : t.columns) versions << c.since;
        for (const LaterIndex& i : t.laterIndexes) versions << i.since;
    }
    versions << SaleValueSummaryUpgradeVersion;  // triggers and rows only
    versions.removeAll(QString());
    versions.removeDuplicates();
    std::sort(versions.begin(), versions.end());
    QVector<Upgrade> out{{IndexUpgradeVersion, upgradeIndexes(kind)}};
    for (const QString& v : versions) out.append({v, upgradeTables(kind, v)});
    return out;
}

void create(Db& db, Database which)
{
    Transaction tx(db);
    for (const QString& s : ddl(which, db.kind())) db.execRaw(s);
    if (which == Database::Main && db.isPostgres()) {
        // Searches for a part of 货号 ("like '%…%'") use trigram indexes where
        // the server offers pg_trgm and we may install it (superuser); without
        // them the searches still work, only slower.
        try {
            Transaction trgm(db);
            for (const QString& s : substringIndexes()) db.execRaw(s);
            trgm.commit();
        } catch (const DbError&) {
        }
    }
    if (which == Database::Main && !db.isPostgres()) {
        // The same on SQLite: a trigram full-text index of 货号, kept in step
        // with 商品列表 by triggers, where the library has FTS5.
        try {
            Transaction fts(db);
            for (const QString& s : articleNumberIndex()) db.execRaw(s);
            fts.commit();
        } catch (const DbError&) {
        }
    }
    tx.commit();
}

}  // namespace sd::schema
