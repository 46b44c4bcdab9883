#include "docform.h"

namespace sd::stock {

namespace {

QStringList names(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* n : l) out << QString::fromUtf8(n);
    return out;
}

QuerySpec purchaseQuery(const QString& title, const QString& typeName)
{
    QuerySpec q;
    q.title = title;
    q.typeName = typeName;
    q.documentSql = QStringLiteral("select * from 出库入库总表 where 填表日期 between :sj1 and :sj2 and 单据类型=:单据类型");
    q.documentUntilNextDay = false;
    // The remark column shows 备注, where every save writes the remark.
    q.documentFields = names({"单据编号", "填表日期", "应付货款", "实付货款", "经手员工", "备注"});
    q.documentSums = names({"应付货款", "实付货款"});
    q.documentKey = QStringLiteral("单据编号");
    q.linesSql = QStringLiteral("select * from 出库入库明细表 where 单据编号=:单据编号");
    q.lineFields = names({"单据编号", "商品名称", "进价", "数量", "金额", "填表日期"});
    q.detailSql = QStringLiteral("select * from 出库入库明细表 where 填表日期 between :sj1 and :sj2 and 单据类型=:单据类型");
    q.detailFields = q.lineFields;
    q.summarySql = QStringLiteral("select 商品名称,sum (数量) as 数量,sum (金额) as 总金额 from 出库入库明细表 "
                                  "where 填表日期 between :sj1 and :sj2 and 单据类型=:单据类型");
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
    q.documentSql = QStringLiteral("select * from 销售总表 where 日期时间 between :sj1 and :sj2 and 销售类型=:销售类型");
    q.documentUntilNextDay = true;
    q.documentParams = {{QStringLiteral("销售类型"), QStringLiteral("批发")}};
    // The header holds the total as 折后金额 and the amount received as 现金收入.
    q.documentFields = names({"销售单号", "日期时间", "折后金额", "现金收入", "导购员"});
    q.documentTitles = names({"销售单号", "日期时间", "应付货款", "实付货款", "导购员"});
    q.documentSums = names({"折后金额", "现金收入"});
    q.documentKey = QStringLiteral("销售单号");
    q.linesSql = QStringLiteral("select * from 批发明细表 where 单据编号=:单据编号");
    q.lineFields = names({"单据编号", "商品名称", "进价", "数量", "金额", "填表日期"});
    q.detailSql = QStringLiteral("select * from 批发明细表 where 填表日期 between :sj1 and :sj2");
    q.detailFields = q.lineFields;
    q.summarySql = QStringLiteral("select 商品名称,sum (数量) as 数量,sum (金额) as 总金额 from 批发明细表 "
                                  "where 填表日期 between :sj1 and :sj2");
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
