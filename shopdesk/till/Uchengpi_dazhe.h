#pragma once
// One discount rate for every ticket line ("成批打折").
#include <QDialog>
#include <money.h>
#include <optional>

class QLineEdit;
class QPushButton;

namespace sd::till {

class TFchengpi_dazhe : public QDialog {
    Q_OBJECT
public:
    explicit TFchengpi_dazhe(QWidget* parent = nullptr);

    // The rate box; the till reads its text after the dialog ("0" after 取消).
    // It keeps its text from one use to the next.
    QLineEdit* Edit2;
    // The rate read at 确定 (or Esc); none after 取消 or for the text "0".
    std::optional<Money> rate;
    QPushButton* Button1;
    QPushButton* Button2;

    void Button1Click();
    void Button2Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace sd::till
