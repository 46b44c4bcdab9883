#pragma once
// Pieces shared by the stock document windows: named controls, the grid of
// a document's scratch lines and the query page of the document forms.
#include "scratchlines.h"

#include <QComboBox>
#include <functional>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <db.h>

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace sd {
class DataGrid;
}

namespace sd::stock {

// Field names written as UTF-8 literals.
QStringList names(std::initializer_list<const char*> l);
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text);
QLineEdit* makeEdit(QWidget* parent, const char* name);
QComboBox* makeCombo(QWidget* parent, const char* name, bool editable);
QDateEdit* makeDate(QWidget* parent, const char* name);
// Fills a box with one column of a result, nothing selected.
void fillCombo(QComboBox* box, const DataTable& rows, const QString& field, const QString& dataField = {});
// The warehouses of the operator's branch, the first one selected.
void fillWarehouses(QComboBox* box, Db& main);
// A money box read at the dialog's edge: empty is 0, anything but a number
// is refused with a message naming the box. Throws MoneyError.
Money readAmount(const QString& caption, const QString& text);

// The article lines of a scratch table, by 临时码; an outgoing grid may let
// the 单价 column be edited.
class LinesGrid : public QTableWidget {
    Q_OBJECT
public:
    LinesGrid(QWidget* parent, const char* name, Direction d, const QStringList& fields);
    void reload(Db& temp);
    QString currentTempCode() const;  // empty without a current line
    // Makes 单价 editable; an edit calls `changed(临时码, text)`, which returns
    // the text the cell shows afterwards and the 金额 text.
    void setPriceEditable(std::function<std::pair<QString, QString>(const QString&, const QString&)> changed);

private:
    Direction d_;
    QStringList fields_;
    std::function<std::pair<QString, QString>(const QString&, const QString&)> priceChanged_;
    bool loading_ = false;
};

// How the query page of a document form reads its three views.
struct QuerySpec {
    QString title;              // the page's caption
    QString typeName;           // 单据类型 bound as :单据类型, empty for none
    QString documentSql;        // :sj1, :sj2 (:单据类型)
    bool documentUntilNextDay;  // :sj2 is the day after the end date
    QVariantMap documentParams; // further parameters of the document view
    QStringList documentFields, documentTitles, documentSums;
    QString documentKey;        // the header's number field
    QString linesSql;           // :单据编号
    QStringList lineFields, lineTitles;
    QString detailSql;          // + " and 商品名称=:商品名称" when filtered
    QStringList detailFields, detailTitles;
    QString summarySql;         // + article condition + " group by 商品名称"
    // The party filter of the document view: its caption, the names offered
    // (column 名称) and the condition on the header (:往来单位, a name).
    QString partyCaption, partyNamesSql, partyCondition;
    // The delivery note of a saved document (:单据编号): header columns as
    // the template's variables, and its lines.
    QString deliveryHeaderSql, deliveryLinesSql;
};

class DocumentQueryPage : public QWidget {
    Q_OBJECT
public:
    DocumentQueryPage(QWidget* parent, QuerySpec spec);
    void reset();  // the document view, today's dates
    const QuerySpec& spec() const { return spec_; }

    QDateEdit *dp2, *dp3;
    QRadioButton *rb1, *rb2, *rb3;
    QCheckBox* CheckBox1;
    QComboBox* ComboBox4;
    QPushButton* Button5;
    QCheckBox* CheckBox2 = nullptr;    // the party (供货商 / 批发客户)
    QComboBox* ComboBox5 = nullptr;
    QPushButton* Button6 = nullptr;    // 打印送货单
    QPushButton* Button7 = nullptr;    // 设计送货单
    DataGrid *DBGridEh4, *DBGridEh5, *DBGridEh3, *DBGridEh2;

    void Button5Click();
    void Button6Click();
    void Button7Click();
    void rb1Click();
    void rb2Click();
    void rb3Click();
    void DBGridEh4CellClick();

private:
    void showPanel(QWidget* panel, bool articleFilter);
    QuerySpec spec_;
    QGroupBox *documents_, *details_, *summary_;
};

}  // namespace sd::stock
