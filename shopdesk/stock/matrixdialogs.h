#pragma once
// The size x colour entry dialogs, one pair per direction: a list dialog of
// the articles that can be picked and the lines already picked, and a matrix
// dialog whose 确定 writes one size row per filled cell and the article line.
#include "docwidgets.h"
#include "scratchlines.h"

#include <QDialog>
#include <matrixgrid.h>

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

    MatrixGrid* StringGrid1;            // entry
    MatrixGrid* StringGrid3 = nullptr;  // outgoing: the warehouse's stock
    QPushButton* Button1;               // 确定
    QPushButton* Button2;               // 取消

    void Button1Click();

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

    DataGrid* DBGridEh1;   // articles that can be picked
    LinesGrid* DBGridEh2;  // lines picked
    QPushButton* Button1;  // 确定
    QPushButton* Button2;  // 删除
    MatrixEntryDialog* entry() const { return entry_; }

    void DBGridEh1DblClick();
    void Button2Click();

protected:
    void showEvent(QShowEvent* e) override;  // FormShow

private:
    Direction d_;
    MatrixEntryDialog* entry_;
};

}  // namespace sd::stock
