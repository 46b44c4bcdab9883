#pragma once
// Data initialisation: empties groups of business tables after a password check.
#include <QDialog>
#include <QStringList>
#include <db.h>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace sd {

// The groups to empty: members, stock and documents, articles.
struct InitGroups {
    bool members = false, stock = false, articles = false;
};
// The statements of the chosen groups, in the order they run.
QStringList initStatements(const InitGroups& g);
// Runs them in one transaction: either every chosen table is emptied or none.
void initialise(Db& db, const InitGroups& g);
// First a checked backup kept apart from the daily ones (backup::runKept,
// 初始化前-yyyyMMdd-HHmmss in the backup folder), then initialise. Returns
// the backup's file (empty when no group is chosen: nothing changes then).
// A failed backup throws backup::BackupError and nothing is emptied.
QString initialiseAfterBackup(Db& db, const InitGroups& g);

class TFshujv_chushihua : public QDialog {
    Q_OBJECT
public:
    explicit TFshujv_chushihua(QWidget* parent = nullptr);

    QLineEdit* Edit1;  // 初始化密码
    QCheckBox* cb1;    // 会员资料
    QCheckBox* cb2;    // 库存信息
    QCheckBox* cb3;    // 商品信息
    QPushButton* Button1;  // 确定
    QPushButton* Button2;  // 取消

    void Button1Click();
};

}  // namespace sd
