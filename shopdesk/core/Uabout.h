#pragma once
// The about box: program name, version, the shop's contact data and a picture.
#include <QDialog>

class QLabel;
class QPushButton;

namespace sd {

class Tabout : public QDialog {
    Q_OBJECT
public:
    explicit Tabout(QWidget* parent = nullptr);

    QLabel* Image2;
    QLabel* Label1;  // program name
    QLabel* Label2;  // version
    QLabel* Label3;  // company
    QLabel* Label4;  // 电话
    QLabel* Label5;  // 服务QQ
    QLabel* Label6;  // EMAIL
    QLabel* LinkLabel1;  // web address, after "网站："
    QPushButton* BitBtn1;  // 确定

    void FormShow();
    void LinkLabel1Click();

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace sd
