#pragma once
// The size x colour entry dialogs, one pair per direction: a list dialog of
// the articles that can be picked and the lines already picked, and a matrix
// dialog whose 确定 writes one size row per filled cell and the article line
// (a cell holding 0 is filled only when the dialog counts stock).
#include "docwidgets.h"
#include "scratchlines.h"

#include <QDialog>
#include <matrixgrid.h>
#include <optional>
#include <unitcodes.h>

namespace sd {
class DataGrid;
}

namespace sd::stock {

class MatrixEntryDialog : public QDialog {
    Q_OBJECT
public:
    MatrixEntryDialog(QWidget* parent, Direction d);

    // Handed in by the list dialog before showing.
    Article article;
    QString warehouse;  // outgoing: the stock shown beside the entry
    // A unit bar code scanned in the list dialog: counted once when shown.
    std::optional<unitcodes::UnitCode> scanned;
    // What a cell holding 0 writes: nothing on a document; a size row of 0
    // when the matrix counts stock (an empty cell is then the uncounted one).
    ZeroCell zeroCells = ZeroCell::NoEntry;

    QLineEdit* scanBox;                 // 条码: a scanned unit bar code adds 1 to its cell
    MatrixGrid* StringGrid1;            // entry
    MatrixGrid* StringGrid3 = nullptr;  // outgoing: the warehouse's stock
    QPushButton* Button1;               // 确定
    QPushButton* Button2;               // 取消

    void Button1Click();
    void scanBoxEnter();
    // Adds one piece to the cell of the unit's size and colour; false (and a
    // message) when the code is not one of this article's units or the cell
    // holds no whole number.
    bool addScanned(const unitcodes::UnitCode& code);

protected:
    void showEvent(QShowEvent* e) override;  // FormShow

private:
    Direction d_;
};

class MatrixListDialog : public QDialog {
    Q_OBJECT
public:
    MatrixListDialog(QWidget* parent, Direction d, const std::function<MatrixEntryDialog*(QWidget*)>& makeEntry);

    QString warehouse;  // outgoing: set by the document form

    QLineEdit* scanBox;    // 条码: a scanned unit bar code picks its article
    QLineEdit* searchBox;  // 查找: 货号 (as the till searches) or 商品名称
    DataGrid* DBGridEh1;   // articles that can be picked
    LinesGrid* DBGridEh2;  // lines picked
    QPushButton* Button1;  // 确定
    QPushButton* Button2;  // 删除
    MatrixEntryDialog* entry() const { return entry_; }

    void DBGridEh1DblClick();
    void Button2Click();
    void scanBoxEnter();
    void searchBoxChange();
    // The most rows a search lists.
    static constexpr int SearchLimit = 200;

protected:
    void showEvent(QShowEvent* e) override;  // FormShow

private:
    void loadArticles();
    // Opens the matrix dialog for the list's row (with a scanned unit counted).
    void openEntry(int row, const std::optional<unitcodes::UnitCode>& scanned = std::nullopt);
    Direction d_;
    MatrixEntryDialog* entry_;
};

}  // namespace sd::stock
