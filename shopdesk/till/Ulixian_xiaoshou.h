#pragma once
// "待上传销售": the sales made offline that the server has not taken yet,
// and those it refused with its reason; a refused sale can be sent again.
#include <QDialog>

class QPushButton;
class QTableView;

namespace sd {
class DataTableModel;
}

namespace sd::till {

class TFlixian_xiaoshou : public QDialog {
    Q_OBJECT
public:
    explicit TFlixian_xiaoshou(QWidget* parent = nullptr);

    QTableView* DBGrid1;
    QPushButton* Button1;  // 刷新
    QPushButton* Button2;  // 重新上传 (a refused sale)
    QPushButton* Button3;  // 关闭

    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    DataTableModel* model_;
};

// Opens the window (created once) over `parent`.
void showUnsentSales(QWidget* parent);

}  // namespace sd::till
