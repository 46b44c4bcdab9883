#pragma once
// The member list: every member in an editable grid, filtered by the region
// tree or the search boxes, sorted by a click on a column title; the starting
// point of the member editor, the top-up, rounding points, deleting and the
// spreadsheet import and export. It also serves as the member picker of the
// points redemption and the top-up records.
#include <QDialog>
#include <QPointer>
#include <QSet>
#include <optional>
#include <dbcontrols.h>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace sd {

class Tkehu_add;

class Tkehu_list : public QDialog {
    Q_OBJECT
public:
    explicit Tkehu_list(QWidget* parent = nullptr);

    // The pick modes; empty is browse.
    static const QString PickRedemption;  // "积分兑换"
    static const QString PickRecords;     // "帐户充值查询"
    // Sets the mode for this opening and the window the pick goes to.
    void setPickMode(const QString& mode, QDialog* requester);
    QString pickMode() const { return mode_; }

    DataSet ADOQuery1;
    DBGrid* DBGridEh1;
    QTreeWidget* TreeView1;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5;
    QComboBox* DBLookupComboBox1;
    QLineEdit *Edit1, *Edit2, *Edit3;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9,
        *Button10;
    Tkehu_add* Fkehu_add;

    void FormShow();
    void TreeView1Click(QTreeWidgetItem* node);
    void Button5Click();   // 查询
    void Button1Click();   // 新建
    void Button2Click();   // 修改
    void Button4Click();   // 删除
    void Button8Click();   // 账户充值
    void Button10Click();  // 积分取整
    void Button6Click();   // import
    void Button9Click();   // export
    void DBGridEh1DblClick();
    void DBGridEh1TitleBtnClick(int column);

    // Data-set rows as the grid shows them, top to bottom.
    QVector<int> shownRows() const;
    // The member the user is on: a shown row, or -1.
    int currentMember() const;
    // Writes the grid's shown rows to an .xlsx file.
    void exportTo(const QString& path) const;
    // Inserts the members of a sheet (.xlsx or .csv) and reloads the list.
    void importFrom(const QString& path);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void load(const std::optional<QVector<qint64>>& ids);
    void applyView();
    void SortDBGridEh(int column);
    QVector<qint64> shownIds_;  // the last query's members, in its order
    QSet<qint64> loaded_;       // every member when the list was loaded
    QString mode_;
    QPointer<QDialog> requester_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace sd
