#include "docform.h"

namespace sd::stock {

namespace {

// The lines of 出库入库明细表 or 批发明细表 as the query page shows them: the
// unit cost is kept in 成本价 (the columns 进价 and 金额 hold 0), shown as 进价
// with its 金额 = 数量 × 成本价.
QString costedLines(const QString& table, const QString& where)
{
    return QStringLiteral("select 单据编号,商品名称,成本价 as 进价,数量,数量*成本价 as 金额,填表日期 from %1 where %2")
        .arg(table, where);
}

QString costedSummary(const QString& table, const QString& where)
{
    return QStringLiteral("select 商品名称,sum (数量) as 数量,sum (数量*成本价) as 总金额 from %1 where %2").arg(table, where);
}

QuerySpec purchaseQuery(const QString& title, const QString& typeName)
{
    QuerySpec q;
    q.title = title;
    q.typeName = typeName;
    q.documentSql = QStringLiteral("select 出库入库总表.*,(select 供货商名称 from 供货商 where id=出库入库总表.供货商编号) "
                                   "as 供货商 from 出库入库总表 where 填表日期 between :sj1 and :sj2 and 单据类型=:单据类型");
    q.documentUntilNextDay = false;
    // The remark column shows 备注, where every save writes the remark.
    q.documentFields = names({"单据编号", "填表日期", "应付货款", "实付货款", "经手员工", "备注", "供货商"});
    q.documentSums = names({"应付货款", "实付货款"});
    q.documentKey = QStringLiteral("单据编号");
    q.linesSql = costedLines(QStringLiteral("出库入库明细表"), QStringLiteral("单据编号=:单据编号"));
    q.lineFields = names({"单据编号", "商品名称", "进价", "数量", "金额", "填表日期"});
    q.detailSql = costedLines(QStringLiteral("出库入库明细表"), QStringLiteral("填表日期 between :sj1 and :sj2 and 单据类型=:单据类型"));
    q.detailFields = q.lineFields;
    q.summarySql = costedSummary(QStringLiteral("出库入库明细表"), QStringLiteral("填表日期 between :sj1 and :sj2 and 单据类型=:单据类型"));
    q.partyCaption = QStringLiteral("供货商");
    q.partyNamesSql = QStringLiteral("select 供货商名称 as 名称 from 供货商 order by 供货商名称");
    q.partyCondition = QStringLiteral(" and 供货商编号 in (select id from 供货商 where 供货商名称=:往来单位)");
    q.deliveryHeaderSql = QStringLiteral(
        "select h.单据编号,h.单据类型,h.填表日期 as 日期,h.库房名称,h.应付货款,h.实付货款,h.经手员工,h.备注,"
        "s.供货商名称 as 往来单位,s.联系人,s.联系电话,s.联系地址 from 出库入库总表 h left join 供货商 s on s.id=h.供货商编号 "
        "where h.单据编号=:单据编号");
    // Each line at its unit cost; the note prints 数量 × 单价 as its amount.
    q.deliveryLinesSql = QStringLiteral("select 商品名称,货号,'' as 尺码,'' as 颜色,数量,成本价 as 单价 from 出库入库明细表 "
                                        "where 单据编号=:单据编号");
    return q;
}

}  // namespace

FormSpec purchaseReceiptForm()
{
    FormSpec f{Document::PurchaseReceipt};
    f.className = QStringLiteral("TFcaigou_jinhuo");
    f.caption = QStringLiteral("采购进货");
    f.pageTitle = QStringLiteral("填写采购单");
    f.title = QStringLiteral("成品入库");
    f.party = Party::Supplier;
    f.lineFields = names({"商品名称", "商品编码", "数量", "货号", "单价", "金额"});
    f.costed = true;
    f.done = QStringLiteral("入库完毕");
    f.failed = QStringLiteral("入库失败，错误提示");
    f.closeAfterFailure = true;
    f.hangTags = true;
    f.query = purchaseQuery(QStringLiteral("采购单查询"), QStringLiteral("采购入库"));
    return f;
}

FormSpec purchaseReturnForm()
{
    FormSpec f{Document::PurchaseReturn};
    f.className = QStringLiteral("TFcaigou_tuihuo");
    f.caption = QStringLiteral("采购退货");
    f.pageTitle = QStringLiteral("填写采购退货单");
    f.title = QStringLiteral("采购退货");
    f.party = Party::Supplier;
    f.warehouseEditable = false;
    f.lineFields = names({"商品名称", "数量", "商品编码", "货号", "单价", "金额"});
    f.costed = true;
    f.done = QStringLiteral("出库完毕");
    f.failed = QStringLiteral("出库失败,错误提示");
    f.needsLines = false;
    f.query = purchaseQuery(QStringLiteral("采购退货单查询"), QStringLiteral("采购退货"));
    return f;
}

FormSpec wholesaleForm()
{
    FormSpec f{Document::Wholesale};
    f.className = QStringLiteral("TFshangpin_pifa");
    f.caption = QStringLiteral("商品批发销售");
    f.pageTitle = QStringLiteral("填写商品批发单");
    f.title = QStringLiteral("批发销售");
    f.party = Party::Customer;
    f.lineFields = names({"商品名称", "商品编码", "货号", "数量", "单价", "金额"});
    f.done = QStringLiteral("录入完毕");
    f.failed = QStringLiteral("录入失败：");
    f.closeAfterSave = false;
    f.priced = true;
    QuerySpec q;
    q.title = QStringLiteral("批发销售单查询");
    q.documentSql = QStringLiteral("select 销售总表.*,(select 客户名称 from 批发客户资料 where id=销售总表.批发客户编号) as 批发客户 "
                                   "from 销售总表 where 日期时间 between :sj1 and :sj2 and 销售类型=:销售类型");
    q.documentUntilNextDay = true;
    q.documentParams = {{QStringLiteral("销售类型"), QStringLiteral("批发")}};
    // The header holds the total as 折后金额 and the amount received as 现金收入.
    q.documentFields = names({"销售单号", "日期时间", "折后金额", "现金收入", "导购员", "批发客户", "货单备注"});
    q.documentTitles = names({"销售单号", "日期时间", "应付货款", "实付货款", "导购员", "批发客户", "货单备注"});
    q.documentSums = names({"折后金额", "现金收入"});
    q.documentKey = QStringLiteral("销售单号");
    q.linesSql = costedLines(QStringLiteral("批发明细表"), QStringLiteral("单据编号=:单据编号"));
    q.lineFields = names({"单据编号", "商品名称", "进价", "数量", "金额", "填表日期"});
    q.detailSql = costedLines(QStringLiteral("批发明细表"), QStringLiteral("填表日期 between :sj1 and :sj2"));
    q.detailFields = q.lineFields;
    q.summarySql = costedSummary(QStringLiteral("批发明细表"), QStringLiteral("填表日期 between :sj1 and :sj2"));
    q.partyCaption = QStringLiteral("批发客户");
    q.partyNamesSql = QStringLiteral("select 客户名称 as 名称 from 批发客户资料 order by 客户名称");
    q.partyCondition = QStringLiteral(" and 批发客户编号 in (select id from 批发客户资料 where 客户名称=:往来单位)");
    q.deliveryHeaderSql = QStringLiteral(
        "select h.销售单号 as 单据编号,'批发' as 单据类型,h.日期时间 as 日期,'' as 库房名称,h.折后金额 as 应付货款,"
        "h.现金收入 as 实付货款,h.导购员 as 经手员工,h.货单备注 as 备注,c.客户名称 as 往来单位,c.联系人,c.联系电话,c.联系地址 "
        "from 销售总表 h left join 批发客户资料 c on c.id=h.批发客户编号 where h.销售单号=:单据编号");
    // The priced lines are the sale lines, one per size and colour.
    q.deliveryLinesSql = QStringLiteral("select 品名 as 商品名称,'' as 货号,尺码,颜色,数量,销售价 as 单价,金额合计 as 金额 "
                                        "from 销售明细表 where 销售单号=:单据编号 order by 编号");
    f.query = q;
    return f;
}

FormSpec customerReturnForm()
{
    FormSpec f{Document::CustomerReturn};
    f.className = QStringLiteral("TFxiaoshou_tuihuo");
    f.caption = QStringLiteral("销售退货");
    f.pageTitle = QStringLiteral("顾客退货");
    f.title = QStringLiteral("顾客退货");
    f.lineFields = names({"商品名称", "数量", "商品编码"});
    f.done = QStringLiteral("顾客退货完毕");
    f.needsLines = false;
    return f;
}

}  // namespace sd::stock
