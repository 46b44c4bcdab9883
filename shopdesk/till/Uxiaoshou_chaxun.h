#pragma once
// The sales query: stored sales by sale (销售总表) and by article (销售明细表),
// filtered by period, returns, sales guide, member card, cashier, 货号,
// category, size and colour, and the provisional number of a sale sold
// offline (临时单号), with the export of the shown view to a
// spreadsheet and its print (preview, printer, PDF).
#include "pagedmodel.h"

#include <QDate>
#include <QDialog>
#include <db.h>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace sd::till {

namespace salesquery {

enum class View { BySale, ByArticle };

// The checked filters, already read from the window.
struct Filter {
    std::optional<QDate> from, to;  // both set or neither: from the start of `from` to the start of the day after `to`
    bool returnsOnly = false;
    std::optional<QString> guide;   // 导购员
    std::optional<QString> card;    // 会员卡号
    std::optional<QString> cashier; // 操作员
    std::optional<QString> number;  // 货号: lines of the articles of that number, by their name
    std::optional<QString> category, size, colour;  // of the lines
    std::optional<QString> provisional;  // 临时单号: the number an offline sale was sold under
};

// The quick periods offered, and the days of one of them around `today`
// (weeks start on Monday); nullopt for an unknown name.
QStringList periods();
std::optional<std::pair<QDate, QDate>> period(const QString& name, const QDate& today);

// The fields of a view's result, in result order (what the export writes).
QStringList fields(View v);
// The rows of a view that follow the last row of `after` (from the start when
// it is empty), at most `limit` of them (every row when limit <= 0).
// By article: newest 编号 first; by sale: in the order of 日期时间, 销售单号.
DataTable rows(Db& db, View v, const Filter& f, const DataTable& after = {}, int limit = 0);

// Sums of the by-article view over every row it lists.
struct Sums {
    Money amount, profit;  // 金额合计, 利润
};
Sums articleSums(Db& db, const Filter& f);
// Sums of the by-sale view's tender columns (saleSumFields()).
QMap<QString, Money> saleSums(Db& db, const Filter& f);
// The tenders the by-sale view sums, as columns of 销售总表.
const QStringList& tenderFields();
// The by-sale view's column of the mobile tenders of 销售支付.
inline const QString MobileField = QStringLiteral("移动支付");
// The columns the by-sale view's footer sums: tenderFields() and MobileField.
const QStringList& saleSumFields();

// Writes every row of a view to an .xlsx file: a heading row of field names,
// then the rows (销售单号 and 条形码 as text, amounts as numbers). Throws
// DbError or xlsx::XlsxError.
void exportView(Db& db, View v, const Filter& f, const QString& path);

}  // namespace salesquery

class TFxiaoshou_chaxun : public QDialog {
    Q_OBJECT
public:
    explicit TFxiaoshou_chaxun(QWidget* parent = nullptr);

    QCheckBox* CheckBox1;  // 时间从 … 到
    QDateEdit* dp1;
    QDateEdit* dp2;
    QCheckBox* CheckBox2;  // 退货
    QCheckBox* CheckBox4;  // 导购员
    QComboBox* ComboBox2;
    QCheckBox* CheckBox6;  // 会员卡
    QLineEdit* Edit1;
    QPushButton* Button1;  // 查询
    QPushButton* Button2;  // 导出到excel
    QComboBox* ComboBox3;  // quick period
    QCheckBox* CheckBox7;  // 操作员
    QComboBox* ComboBox4;
    QCheckBox* CheckBox8;  // 货号
    QLineEdit* Edit2;
    QCheckBox* CheckBox9;  // 商品类别
    QComboBox* ComboBox5;
    QCheckBox* CheckBox10;  // 尺码
    QLineEdit* Edit3;
    QCheckBox* CheckBox11;  // 颜色
    QLineEdit* Edit4;
    QCheckBox* CheckBox12;  // 临时单号
    QLineEdit* Edit5;
    QPushButton* Button3;  // 打印 (preview, printer, PDF)
    QLabel* Footer2;       // sums of the by-sale view
    QTabWidget* PageControl1;
    QTableView* DBGridEh2;  // by sale
    QTableView* DBGridEh1;  // by article
    PagedTableModel* ADOQuery2;
    PagedTableModel* ADOQuery1;
    QLabel* Footer1;  // sums of the by-article view

    // Folder the export's save dialog opens in (empty: ui::exportFolder()).
    QString exportDir;

    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ComboBox3Change();
    salesquery::Filter filter() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTableView* makeGrid(PagedTableModel* model, const QStringList& fields, const QStringList& titles);
    // The filters each view was last queried with (none before the first 查询).
    std::optional<salesquery::Filter> shownSales_, shownArticles_;
};

}  // namespace sd::till
