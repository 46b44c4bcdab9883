#include "docsaver.h"

#include "docnumber.h"
#include "stockposting.h"

#include <dates.h>
#include <schema.h>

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
                            "货单辅助编号,供货商编号) values (:单据编号,:填表日期,:库房名称,:应付货款,:实付货款,:经手员工,:备注,"
                            ":单据类型,:货单辅助编号,:供货商编号)"));
    q.bind(QStringLiteral("单据编号"), number);
    q.bind(QStringLiteral("填表日期"), Dates::day(h.date));
    q.bind(QStringLiteral("库房名称"), h.warehouse);
    q.bind(QStringLiteral("应付货款"), h.payable);
    q.bind(QStringLiteral("实付货款"), h.paid);
    q.bind(QStringLiteral("经手员工"), h.employee);
    q.bind(QStringLiteral("备注"), h.remark);
    q.bind(QStringLiteral("单据类型"), typeName(h.kind));
    q.bind(QStringLiteral("货单辅助编号"), body);
    q.bind(QStringLiteral("供货商编号"), h.partyId ? QVariant(h.partyId) : QVariant());
    q.exec();
}

void insertWholesaleHeader(Db& main, const DocumentHeader& h, const QString& number, const QString& body,
                           const QDateTime& t)
{
    Query q(main);
    q.setSql(QStringLiteral("insert into 销售总表 (销售辅助单号,销售单号,操作员,日期时间,现金收入,折后金额,交班完毕,销售类型,导购员,"
                            "批发客户编号,货单备注) values (:销售辅助单号,:销售单号,:操作员,:日期时间,:现金收入,:折后金额,:交班完毕,"
                            ":销售类型,:导购员,:批发客户编号,:货单备注)"));
    q.bind(QStringLiteral("销售辅助单号"), body);
    q.bind(QStringLiteral("销售单号"), number);
    q.bind(QStringLiteral("操作员"), h.operatorName);
    q.bind(QStringLiteral("日期时间"), t);
    q.bind(QStringLiteral("现金收入"), h.paid);
    q.bind(QStringLiteral("折后金额"), h.payable);
    q.bind(QStringLiteral("交班完毕"), QStringLiteral("否"));
    q.bind(QStringLiteral("销售类型"), QStringLiteral("批发"));
    q.bind(QStringLiteral("导购员"), h.employee);
    q.bind(QStringLiteral("批发客户编号"), h.partyId ? QVariant(h.partyId) : QVariant());
    q.bind(QStringLiteral("货单备注"), h.remark);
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

// The party's balance, by the key of the party chosen: two suppliers of one
// name (an installation from before names were kept apart) each keep their own.
// Returns the party's id, which the header keeps.
qint64 updateBalance(Db& main, const DocumentHeader& h)
{
    if (h.kind == Document::CustomerReturn) return 0;
    const bool supplier = h.kind != Document::Wholesale;
    const QString table = supplier ? QStringLiteral("供货商") : QStringLiteral("批发客户资料");
    const QString balance = supplier ? QStringLiteral("我方应付金额") : QStringLiteral("我方应收金额");
    const QString sign = h.kind == Document::PurchaseReturn ? QStringLiteral("-") : QStringLiteral("+");
    const QString gone = supplier ? QStringLiteral("供货商不正确") : QStringLiteral("客户名称不正确");
    qint64 id = h.partyId;
    if (id == 0) {
        const QString name = supplier ? QStringLiteral("供货商名称") : QStringLiteral("客户名称");
        const DataTable found = selectAll(main, QStringLiteral("select id from %1 where %2=:名称").arg(table, name),
                                          {{QStringLiteral("名称"), h.party}});
        if (found.size() == 0) throw DbError(gone);
        if (found.size() > 1)
            throw DbError(QStringLiteral("有%1个名称都是“%2”，请先在%3里把它们改成不同的名称。")
                              .arg(found.size())
                              .arg(h.party, supplier ? QStringLiteral("供货商列表") : QStringLiteral("批发客户资料")));
        id = found.rows[0][0].toLongLong();
    }
    Query q(main);
    q.setSql(QStringLiteral("update %1 set %2=coalesce(%2,0)%3:本次欠款 where id=:id").arg(table, balance, sign));
    q.bind(QStringLiteral("本次欠款"), h.payable - h.paid);
    q.bind(QStringLiteral("id"), id);
    if (q.exec() != 1) throw DbError(gone);
    return id;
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

QString headerRefusal(const DocumentHeader& h)
{
    if (h.warehouse.trimmed().isEmpty()) return QStringLiteral("请选择库房名称");
    // Each box against the column it is written to (the header's, or on a
    // wholesale sale the sales header's guide).
    const bool wholesale = h.kind == Document::Wholesale;
    const TableInfo header = schema::tableInfo(wholesale ? QStringLiteral("销售总表") : QStringLiteral("出库入库总表"));
    const TableInfo stock = schema::tableInfo(QStringLiteral("库存总表"));
    const struct {
        QString caption, column;
        const TableInfo& table;
        const QString& text;
    } fields[] = {
        {QStringLiteral("库房名称"), QStringLiteral("库房名称"), stock, h.warehouse},
        {QStringLiteral("经手员工"), wholesale ? QStringLiteral("导购员") : QStringLiteral("经手员工"), header, h.employee},
        {QStringLiteral("货单备注"), QStringLiteral("备注"), header, h.remark},
    };
    for (const auto& f : fields) {
        const QString why = lengthRefusal(f.caption, f.text, f.table.textLengths.value(f.column, -1));
        if (!why.isEmpty()) return why;
    }
    return {};
}

QStringList belowZero(Db& main, const DocumentHeader& h, const QVector<Line>& lines)
{
    return postingsOf(h, lines).belowZero(main);
}

QString saveDocument(Db& main, const DocumentHeader& h, const QVector<Line>& lines, const QDateTime& now)
{
    if (const QString why = headerRefusal(h); !why.isEmpty()) throw DbError(why);
    const QDateTime t = now.addMSecs(-now.time().msec());  // whole seconds, the same on every row
    const PostingBatch postings = postingsOf(h, lines);
    QString number;
    // Stock first, then the balance, then the number with the rows, so that
    // the number is held only for the last statements. A document the
    // database aborted to break a deadlock runs again whole.
    const bool refuseBelowZero = isOutgoing(postings.kind()) && belowZeroSetting() == BelowZero::Refuse;
    runDocument(main, [&] {
        postings.apply(main, refuseBelowZero);
        DocumentHeader header = h;
        header.partyId = updateBalance(main, h);
        if (h.kind == Document::CustomerReturn) {
            postings.writeLedger(main, QString(), h.operatorName, t);  // a customer return has no number
            return;
        }
        const docnumber::Kind k = numberKind(h.kind);
        docnumber::saveWithNumber(main, k, h.date, [&](const QString& body) {
            number = docnumber::prefix(k) + body;
            writeRows(main, header, lines, t, number, body);
            postings.writeLedger(main, number, h.operatorName, t);
        });
    });
    return number;
}

}  // namespace sd::stock
