#pragma once
// The bar codes of one article's units ("商品条码"): its size x colour grid
// (sizes across, colours down) with each unit's bar code in its cell. Enter
// in a cell (as a scanner sends after a code) goes on to the next cell.
//   生成条码  gives the units without a code an internal EAN-13
//   保存      writes the changed cells one by one, stopping at the first
//             refusal with its message and that cell selected; an emptied
//             cell removes the unit's code; then the grid shows the codes
//             as stored and says "条码保存完毕"
//   打印吊牌  prints tags of the units selected in the grid (two or more
//             cells), or of all units, one tag each
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <Udiaopai_dayin.h>
#include <matrixgrid.h>
#include <unitcodes.h>

namespace sd {

class TFshangpin_tiaoma : public QDialog {
    Q_OBJECT
public:
    explicit TFshangpin_tiaoma(QWidget* parent = nullptr);

    // Set by the caller before showing: 商品列表.id.
    qint64 article = 0;

    QLabel* Label1;            // 货号 and 商品名称
    MatrixGrid* StringGrid1;   // bar codes by size x colour
    QPushButton* Button1;      // 生成条码
    QPushButton* Button2;      // 保存
    QPushButton* Button3;      // 打印吊牌
    QPushButton* Button4;      // 关闭
    TFdiaopai_dayin* Fdiaopai_dayin;

    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Fills the grid with the article's units and their stored codes.
    void loadCodes();
    unitcodes::Unit unitAt(int column, int row) const;
    // Whether a cell differs from its stored code; says so when one does.
    bool refuseUnsaved();
    QStringList saved_;  // stored code of every cell, row by row
};

}  // namespace sd
