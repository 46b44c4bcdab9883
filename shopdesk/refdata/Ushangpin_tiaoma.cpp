#include "Ushangpin_tiaoma.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <Udm.h>
#include <reportpreview.h>
#include <sizecolour.h>
#include <ui.h>

namespace sd {

TFshangpin_tiaoma::TFshangpin_tiaoma(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFshangpin_tiaoma"));
    setWindowTitle(QStringLiteral("商品条码"));
    resize(760, 420);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    StringGrid1 = new MatrixGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setArrowKeys(true);
    StringGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(StringGrid1, 1);
    auto* bar = new QHBoxLayout;
    Button1 = report::addButton(this, bar, "Button1", QStringLiteral("生成条码"));
    Button2 = report::addButton(this, bar, "Button2", QStringLiteral("保存"));
    Button3 = report::addButton(this, bar, "Button3", QStringLiteral("打印吊牌"));
    bar->addStretch();
    Button4 = report::addButton(this, bar, "Button4", QStringLiteral("关闭"));
    lay->addLayout(bar);
    Fdiaopai_dayin = new TFdiaopai_dayin(this);
    // A scanner ends every code with Enter: the next cell, row by row, takes the next code.
    connect(StringGrid1->Edit1, &QLineEdit::returnPressed, this, [this] {
        const QPoint at = StringGrid1->remembered();
        const bool lastColumn = at.x() + 1 >= StringGrid1->columnCount();
        const int row = lastColumn ? at.y() + 1 : at.y();
        if (at.x() >= 1 && row < StringGrid1->rowCount()) StringGrid1->setCurrentCell(row, lastColumn ? 1 : at.x() + 1);
    });
    connect(Button1, &QPushButton::clicked, this, &TFshangpin_tiaoma::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFshangpin_tiaoma::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFshangpin_tiaoma::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

void TFshangpin_tiaoma::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFshangpin_tiaoma::FormShow()
{
    Label1->clear();
    StringGrid1->setHeaders({}, {});
    saved_.clear();
    ui::guarded([this] {
        Db& db = DM->ADOConnection1();
        Query q(db);
        q.setSql(QStringLiteral("select * from 商品列表 where id=:id"));
        q.bind(QStringLiteral("id"), article);
        q.open();
        if (q.eof()) {
            ui::showMessage(QStringLiteral("没有找到这个商品"), this);
            return;
        }
        Label1->setText(QStringLiteral("货号：%1    商品名称：%2")
                            .arg(q.str(QStringLiteral("货号")), q.str(QStringLiteral("商品名称"))));
        const QString sizeRule = q.str(QStringLiteral("尺码规则")), colourGroup = q.str(QStringLiteral("颜色组"));
        q.close();
        const QStringList sizes = sizesOf(db, sizeRule);
        const QStringList colours = coloursOf(db, colourGroup);
        StringGrid1->setHeaders(sizes, colours, QStringLiteral("颜色/尺码"));
        loadCodes();
    }, this);
}

void TFshangpin_tiaoma::loadCodes()
{
    const QStringList sizes = StringGrid1->columnHeaders();
    const QStringList colours = StringGrid1->rowHeaders();
    const QVector<unitcodes::UnitCode> codes = unitcodes::forArticle(DM->ADOConnection1(), article);
    saved_.clear();
    for (int r = 0; r < colours.size(); ++r)
        for (int c = 0; c < sizes.size(); ++c) {
            QString code;
            for (const unitcodes::UnitCode& u : codes)
                if (u.unit == unitAt(c, r)) code = u.code;
            StringGrid1->setCellText(c, r, code);
            saved_ << code;
        }
    StringGrid1->resizeColumnsToContents();
}

unitcodes::Unit TFshangpin_tiaoma::unitAt(int column, int row) const
{
    return {article, StringGrid1->columnHeaders().value(column), StringGrid1->rowHeaders().value(row)};
}

bool TFshangpin_tiaoma::refuseUnsaved()
{
    StringGrid1->storeEditor();
    const int columns = int(StringGrid1->columnHeaders().size());
    for (int i = 0; i < saved_.size(); ++i)
        if (StringGrid1->cellText(i % columns, i / columns).trimmed() != saved_[i]) {
            ui::showMessage(QStringLiteral("条码已修改，请先保存"), this);
            return true;
        }
    return false;
}

void TFshangpin_tiaoma::Button1Click()
{
    if (refuseUnsaved()) return;
    ui::guarded([this] {
        try {
            unitcodes::generate(DM->ADOConnection1(), article, unitcodes::prefixSetting());
        } catch (const unitcodes::UnitCodeError& e) {
            ui::showMessage(e.text, this);
        }
        loadCodes();
    }, this);
}

void TFshangpin_tiaoma::Button2Click()
{
    StringGrid1->storeEditor();
    const int columns = int(StringGrid1->columnHeaders().size());
    for (int i = 0; i < saved_.size(); ++i) {
        const int c = i % columns, r = i / columns;
        const QString code = StringGrid1->cellText(c, r).trimmed();
        if (code == saved_[i]) continue;
        QString refusal;
        const bool ran = ui::guarded([&] {
            try {
                unitcodes::assign(DM->ADOConnection1(), unitAt(c, r), code);
            } catch (const unitcodes::UnitCodeError& e) {
                refusal = e.text;
            }
        }, this);
        if (!ran || !refusal.isEmpty()) {
            StringGrid1->setCurrentCell(r + 1, c + 1);
            if (!refusal.isEmpty()) ui::showMessage(refusal, this);
            return;
        }
        saved_[i] = code;
    }
    if (ui::guarded([this] { loadCodes(); }, this)) ui::showMessage(QStringLiteral("条码保存完毕"), this);
}

void TFshangpin_tiaoma::Button3Click()
{
    if (refuseUnsaved()) return;
    QVector<TagRequest> all, chosen;
    for (int r = 0; r < StringGrid1->rowHeaders().size(); ++r)
        for (int c = 0; c < StringGrid1->columnHeaders().size(); ++c) {
            all.append({unitAt(c, r), 1});
            if (StringGrid1->item(r + 1, c + 1)->isSelected()) chosen.append(all.last());
        }
    const QVector<TagRequest>& wanted = chosen.size() >= 2 ? chosen : all;
    if (!ui::guarded([&] { Fdiaopai_dayin->units = hangTags(DM->ADOConnection1(), wanted); }, this)) return;
    ui::execModal(Fdiaopai_dayin);
}

}  // namespace sd
