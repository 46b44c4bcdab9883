#include "Ushangpin_list.h"

#include "reflist.h"

#include <rights.h>
#include <winregistry.h>
#include <ui.h>

namespace sd {

TFshangpin_list::TFshangpin_list(QWidget* parent) : ListWindow(QStringLiteral("商品清单"), parent)
{
    const QStringList columns = {QStringLiteral("id"),   QStringLiteral("商品名称"), QStringLiteral("商品类别"),
                                 QStringLiteral("品牌"), QStringLiteral("货号"),     QStringLiteral("预设进价"),
                                 QStringLiteral("零售价格"), QStringLiteral("备注")};
    QStringList titles = columns;
    titles[0] = QStringLiteral("自动编码");
    ListSpec s = mainList(QStringLiteral("select * from 商品列表"), columns, titles);
    s.buttons = {QStringLiteral("Button1"), QStringLiteral("Button4"), QStringLiteral("Button2"), QStringLiteral("Button3")};
    s.defaults.insert(QStringLiteral("数量"), 0);  // a new article has no stock
    Fshangpin_add = addPageWithDialog<TFshangpin_add>(s);
    Fshangpin_tiaoma = new TFshangpin_tiaoma(this);
    Button5 = page()->addCommandButton(QStringLiteral("Button5"), QStringLiteral("条码"));
    connect(Button5, &QPushButton::clicked, this, &TFshangpin_list::Button5Click);
    Button6 = page()->addCommandButton(QStringLiteral("Button6"), QStringLiteral("库存流水"));
    connect(Button6, &QPushButton::clicked, this, &TFshangpin_list::Button6Click);
    resize(860, 480);
}

namespace {
// The right that governs the articles window (its menu command N14).
bool articlesAllowed()
{
    for (const rights::Governed& g : rights::governed())
        if (qstrcmp(g.name, "N14") == 0) return rights::allows(AppContext.Rights[g.string], g.position);
    return true;
}
}  // namespace

void TFshangpin_list::FormShow()
{
    ListWindow::FormShow();
    Button5->setEnabled(articlesAllowed());
    Button6->setEnabled(articlesAllowed() && windows::has(QStringLiteral("TFkucun_liushui")));
}

void TFshangpin_list::Button6Click()
{
    DataSet& ds = page()->dataSet();
    if (!articlesAllowed() || !page()->finishEditing()) return;
    if (ds.isEmpty()) {
        ui::showMessage(QStringLiteral("请先选择商品"), this);
        return;
    }
    windows::openLedger(ds.field(QStringLiteral("id")).toLongLong(), QString(), QString(), this);
}

void TFshangpin_list::Button5Click()
{
    DataSet& ds = page()->dataSet();
    if (!articlesAllowed() || !page()->finishEditing()) return;
    if (ds.isEmpty()) {
        ui::showMessage(QStringLiteral("请先选择商品"), this);
        return;
    }
    Fshangpin_tiaoma->article = ds.field(QStringLiteral("id")).toLongLong();
    ui::execModal(Fshangpin_tiaoma);
}

}  // namespace sd
