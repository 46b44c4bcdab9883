#include "docsaver.h"

#include "docnumber.h"
#include "stockposting.h"

#include <dates.h>

namespace sd::stock {

Direction directionOf(Document d)
{
    return d == Document::PurchaseReceipt || d == Document::CustomerReturn ? Direction::Incoming
                                                                           : Direction::Outgoing;
}

namespace {

Kind postingKind(Document d)
{
    switch (d) {
    case Document::PurchaseReceipt: return Kind::PurchaseReceipt;
    case Document::PurchaseReturn: return Kind::PurchaseReturn;
    case Document::Wholesale: return Kind::Wholesale;
    case Document::CustomerReturn: return Kind::CustomerReturn;
    }
    return Kind::PurchaseReceipt;
}

QString typeName(Document d)
{
    switch (d) {
    case Document::PurchaseReceipt: return QStringLiteral("采购入库");
    case Document::PurchaseReturn: return QStringLiteral("采购退货");
    case Document::Wholesale: return QStringLiteral("批发");
    case Document::CustomerReturn: break;
    }
    return {};
}

void insertPurchaseHeader(Db& main, const DocumentHeader& h, const QString& number, const QString& body)
{
    Query q(main);
    q.setSql(QStringLiteral("insert into 出库入库总表 (单据编号,填表日期,库房名称,应付货款,实付货款,经手员工,备注,单据类型,"
                            "货单辅助编号) values (:单据编号,:填表日期,:库房名称,:应付货款,:实付货款,:经手员工,:备注,"
                            ":单据类型,:货单辅助编号)"));
    q.bind(QStringLiteral("单据编号"), number);
    q.bind(QStringLiteral("填表日期"), Dates::day(h.date));
    q.bind(QStringLiteral("库房名称"), h.warehouse);
    q.bind(QStringLiteral("应付货款"), h.payable);
    q.bind(QStringLiteral("实付货款"), h.paid);
    q.bind(QStringLiteral("经手员工"), h.employee);
    q.bind(QStringLiteral("备注"), h.remark);
    q.bind(QStringLiteral("单据类型"), typeName(h.kind));
    q.bind(QStringLiteral("货单辅助编号"), body);
    q.exec();
}

void insertWholesaleHeader(Db& main, const DocumentHeader& h, const QString& number, const QString& body,
                           const QDateTime& t)
{
    Query q(main);
    q.setSql(QStringLiteral("insert into 销售总表 (销售辅助单号,销售单号,操作员,日期时间,现金收入,折后金额,交班完毕,销售类型,导购员)"
                            " values (:销售辅助单号,:销售单号,:操作员,:日期时间,:现金收入,:折后金额,:交班完毕,:销售类型,:导购员)"));
    q.bind(QStringLiteral("销售辅助单号"), body);
    q.bind(QStringLiteral("销售单号"), number);
    q.bind(QStringLiteral("操作员"), h.operatorName);
    q.bind(QStringLiteral("日期时间"), t);
    q.bind(QStringLiteral("现金收入"), h.paid);
    q.bind(QStringLiteral("折后金额"), h.payable);
    q.bind(QStringLiteral("交班完毕"), QStringLiteral("否"));
    q.bind(QStringLiteral("销售类型"), QStringLiteral("批发"));
    q.bind(QStringLiteral("导购员"), h.employee);
    q.exec();
}

}  // namespace

QString costAtSale()
{
    return QStringLiteral("(select coalesce(成本价,预设进价) from 商品列表 where id=:商品编码)");
}

namespace {

// One row of 出库入库明细表 or 批发明细表 per article line. A purchase line's
// 成本价 is its unit cost as entered, a wholesale line's the article's cost
// at the moment of the sale.
void insertLineDetail(Query& q, const DocumentHeader& h, const QString& number, const Line& l)
{
    const bool sale = h.kind == Document::Wholesale;
    const QString table = sale ? QStringLiteral("批发明细表") : QStringLiteral("出库入库明细表");
    q.setSql(QStringLiteral("insert into %1 (填表日期,单据编号,库房名称,经手员工,单据类型,商品名称,商品编码,数量,货号,进价,金额,"
                            "成本价) values (:填表日期,:单据编号,:库房名称,:经手员工,:单据类型,:商品名称,:商品编码,:数量,"
                            ":货号,:进价,:金额,%2)")
                 .arg(table, sale ? costAtSale() : QStringLiteral(":成本价")));
    if (!sale) q.bind(QStringLiteral("成本价"), l.price);
    q.bind(QStringLiteral("填表日期"), Dates::day(h.date));
    q.bind(QStringLiteral("单据编号"), number);
    q.bind(QStringLiteral("库房名称"), h.warehouse);
    q.bind(QStringLiteral("经手员工"), h.employee);
    q.bind(QStringLiteral("单据类型"), typeName(h.kind));
    q.bind(QStringLiteral("商品名称"), l.name);
    q.bind(QStringLiteral("商品编码"), l.articleId);
    q.bind(QStringLiteral("数量"), l.quantity);
    q.bind(QStringLiteral("货号"), l.number);
    q.bind(QStringLiteral("进价"), Money());
    q.bind(QStringLiteral("金额"), Money());
    q.exec();
}

// One row of 销售明细表 per size and colour of a wholesale line.
void insertSaleDetail(Query& q, const DocumentHeader& h, const QString& number, const Line& l, const SizeQuantity& s,
                      const QDateTime& t)
{
    q.setSql(QStringLiteral("insert into 销售明细表 (品名,条形码,计量单位,销售价,销售单号,数量,可退数量,金额合计,操作员,日期时间,"
                            "打折,利润,销售类型,商品类别,尺码,颜色,商品编码,库房名称,成本价) values (:品名,:条形码,:计量单位,"
                            ":销售价,:销售单号,:数量,:可退数量,:金额合计,:操作员,:日期时间,:打折,:利润,:销售类型,:商品类别,"
                            ":尺码,:颜色,:商品编码,:库房名称,%1)")
                 .arg(costAtSale()));
    q.bind(QStringLiteral("商品编码"), l.articleId);
    q.bind(QStringLiteral("库房名称"), h.warehouse);
    const Money amount = l.price * s.quantity;
    q.bind(QStringLiteral("品名"), l.name);
    q.bind(QStringLiteral("条形码"), QString(""));
    q.bind(QStringLiteral("计量单位"), QStringLiteral("套"));
    q.bind(QStringLiteral("销售价"), l.price);
    q.bind(QStringLiteral("销售单号"), number);
    q.bind(QStringLiteral("数量"), s.quantity);
    q.bind(QStringLiteral("可退数量"), s.quantity);
    q.bind(QStringLiteral("金额合计"), amount);
    q.bind(QStringLiteral("操作员"), h.operatorName);
    q.bind(QStringLiteral("日期时间"), t);
    q.bind(QStringLiteral("打折"), Money(10));
    q.bind(QStringLiteral("利润"), amount);
    q.bind(QStringLiteral("销售类型"), QStringLiteral("批发"));
    q.bind(QStringLiteral("商品类别"), QString(""));
    q.bind(QStringLiteral("尺码"), s.size);
    q.bind(QStringLiteral("颜色"), s.colour);
    q.exec();
}

void updateBalance(Db& main, const DocumentHeader& h)
{
    const Money debt = h.payable - h.paid;  // 本次欠款
    Query q(main);
    switch (h.kind) {
    case Document::PurchaseReceipt:
        q.setSql(QStringLiteral("update 供货商 set 我方应付金额=coalesce(我方应付金额,0)+:本次欠款 where 供货商名称=:供货商名称"));
        break;
    case Document::PurchaseReturn:
        q.setSql(QStringLiteral("update 供货商 set 我方应付金额=coalesce(我方应付金额,0)-:本次欠款 where 供货商名称=:供货商名称"));
        break;
    case Document::Wholesale:
        q.setSql(QStringLiteral("update 批发客户资料 set 我方应收金额=coalesce(我方应收金额,0)+:本次欠款 where 客户名称=:客户名称"));
        q.bind(QStringLiteral("本次欠款"), debt);
        q.bind(QStringLiteral("客户名称"), h.party);
        q.exec();
        return;
    case Document::CustomerReturn: return;
    }
    q.bind(QStringLiteral("本次欠款"), debt);
    q.bind(QStringLiteral("供货商名称"), h.party);
    q.exec();
}

docnumber::Kind numberKind(Document d)
{
    switch (d) {
    case Document::PurchaseReturn: return docnumber::Kind::PurchaseReturn;
    case Document::Wholesale: return docnumber::Kind::Wholesale;
    default: return docnumber::Kind::PurchaseReceipt;
    }
}

PostingBatch postingsOf(const DocumentHeader& h, const QVector<Line>& lines)
{
    PostingBatch p(postingKind(h.kind));
    for (const Line& l : lines) {
        p.addArticleTotal(l.articleId, l.quantity);
        if (h.kind == Document::PurchaseReceipt || h.kind == Document::PurchaseReturn)
            p.addArticleCost(l.articleId, l.quantity, l.price);
        p.addWarehouse({l.articleId, l.name, l.number}, h.warehouse, l.quantity);
        for (const SizeQuantity& s : l.sizes) p.addSize(l.articleId, s.size, s.colour, h.warehouse, s.quantity);
    }
    return p;
}

// Header and detail rows under one number.
void writeRows(Db& main, const DocumentHeader& h, const QVector<Line>& lines, const QDateTime& t,
               const QString& number, const QString& body)
{
    if (h.kind == Document::Wholesale) insertWholesaleHeader(main, h, number, body, t);
    else insertPurchaseHeader(main, h, number, body);
    Query detail(main);
    for (const Line& l : lines) {
        insertLineDetail(detail, h, number, l);
        if (h.kind == Document::Wholesale)
            for (const SizeQuantity& s : l.sizes) insertSaleDetail(detail, h, number, l, s, t);
    }
}

}  // namespace

QString saveDocument(Db& main, const DocumentHeader& h, const QVector<Line>& lines, const QDateTime& now)
{
    const QDateTime t = now.addMSecs(-now.time().msec());  // whole seconds, the same on every row
    const PostingBatch postings = postingsOf(h, lines);
    QString number;
    // Stock first, then the balance, then the number with the rows, so that
    // the number is held only for the last statements. A document the
    // database aborted to break a deadlock runs again whole.
    runDocument(main, [&] {
        postings.apply(main);
        updateBalance(main, h);
        if (h.kind == Document::CustomerReturn) return;
        const docnumber::Kind k = numberKind(h.kind);
        docnumber::saveWithNumber(main, k, h.date, [&](const QString& body) {
            number = docnumber::prefix(k) + body;
            writeRows(main, h, lines, t, number, body);
        });
    });
    return number;
}

}  // namespace sd::stock
