#pragma once
// The form of a stock document: a page that collects article lines through
// the size x colour dialogs into the scratch tables and saves them as one
// document, and for the purchase and wholesale forms a query page of the
// documents saved. Each form states only how it differs.
#include "docsaver.h"
#include "docwidgets.h"
#include "matrixdialogs.h"

#include <QDialog>
#include <Udiaopai_dayin.h>
#include <QLabel>
#include <QSet>
#include <QTabWidget>
#include <optional>

namespace sd::stock {

enum class Party { None, Supplier, Customer };

struct FormSpec {
    Document kind;
    QString className, caption, pageTitle, title;
    Party party = Party::None;
    bool warehouseEditable = true;
    QStringList lineFields;
    QString done;            // message after a save
    QString failed;          // prefix of the error text; empty: the default error display
    bool closeAfterSave = true;
    bool closeAfterFailure = false;
    bool needsLines = true;  // refuse to save without a line
    bool priced = false;     // lines are priced in the grid and 应付货款 is their total
    // Lines carry a unit cost (单价, default the article's 预设进价) typed in
    // the grid; 应付货款 starts as their total and stays editable.
    bool costed = false;
    bool hangTags = false;   // 打印吊牌: one tag per piece of the last document saved in the form
    std::optional<QuerySpec> query;
};

class DocumentForm : public QDialog {
    Q_OBJECT
public:
    DocumentForm(QWidget* parent, FormSpec spec);

    QTabWidget* PageControl1;
    QDateEdit* dp1;
    QComboBox* ComboBox1;  // warehouse
    QComboBox* ComboBox2;  // supplier or trade customer (hidden without a party)
    QPushButton* Button1;  // 添加产品
    QPushButton* Button2;  // 删除产品
    LinesGrid* DBGridEh1;
    QLineEdit* Edit2;      // 应付货款
    QLineEdit* Edit3;      // 实付货款
    QComboBox* ComboBox3;  // 经手员工
    QLineEdit* Edit4;      // 货单备注
    QPushButton* Button3;  // 保存
    QPushButton* Button4;  // 关闭
    QPushButton* Button5 = nullptr;  // 打印吊牌 (with hangTags)
    TFdiaopai_dayin* Fdiaopai_dayin = nullptr;
    DocumentQueryPage* query = nullptr;
    MatrixListDialog* picker;  // TFruku or TFchuku

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button5Click();

protected:
    void showEvent(QShowEvent* e) override;  // FormShow

private:
    // Why the document cannot be saved, or empty.
    QString refusal();
    void recomputeTotals();
    void costNewLines(const QSet<QString>& before);
    std::pair<QString, QString> priceChanged(const QString& tempCode, const QString& text);
    FormSpec spec_;
    QVector<TagRequest> saved_;  // the pieces of the last document saved
};

}  // namespace sd::stock

namespace sd::stock {
// How each document form differs.
FormSpec purchaseReceiptForm();
FormSpec purchaseReturnForm();
FormSpec wholesaleForm();
FormSpec customerReturnForm();
}  // namespace sd::stock
