#pragma once
// 库存流水: every stock movement of an article in time order with the running
// balance, optionally of one size x colour and one warehouse. Opened from the
// articles window and from the main window's size grid.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace sd::stock {

class TFkucun_liushui : public QDialog {
    Q_OBJECT
public:
    explicit TFkucun_liushui(QWidget* parent = nullptr);

    QLineEdit* Edit1;      // 货号
    QComboBox* ComboBox1;  // 尺码/颜色: "全部" or one unit
    QComboBox* ComboBox2;  // 库房: "全部" or one
    QPushButton* Button1;  // 查询
    QTableWidget* StringGrid1;
    QLabel* Label1;        // the article and its end balance

    // Shows the article's ledger (and selects the unit when size and colour are given).
    Q_INVOKABLE void showArticle(qint64 articleId, const QString& size = {}, const QString& colour = {});
    void Button1Click();

private:
    void fillChoices();
    void showRows();
    qint64 article_ = 0;
};

}  // namespace sd::stock
