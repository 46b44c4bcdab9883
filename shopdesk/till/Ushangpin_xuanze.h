#pragma once
// Size and colour pick ("商品选择"): sizes across, colours down, each cell the
// stock of that size and colour in the selling warehouse.
#include <QDialog>
#include <QString>

class QTableWidget;

namespace sd::till {

class TFshangpin_xuanze : public QDialog {
    Q_OBJECT
public:
    explicit TFshangpin_xuanze(QWidget* parent = nullptr);

    // Handed in by the till.
    QString sizeRule;     // 尺码规则
    QString colourGroup;  // 颜色组
    qint64 articleId = 0;
    QString warehouse;
    // Results: both empty unless a cell was chosen.
    QString chosenColour;
    QString chosenSize;

    QTableWidget* StringGrid1;

    void StringGrid1DblClick(int row, int column);  // also Enter on the current cell

protected:
    void showEvent(QShowEvent* e) override;  // FormShow
    bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace sd::till
