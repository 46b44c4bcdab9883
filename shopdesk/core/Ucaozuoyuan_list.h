#pragma once
// Operators and their rights: the operators dialog (a tree of operators with
// their five rights categories, and a check list of the commands of the chosen
// category, each change written at once) and the services behind it.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVector>
#include <db.h>
#include <optional>

class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace sd {

namespace operators {

// A rights category: its node text, the column of 登陆 it edits, its commands.
struct Category {
    QString node;
    QString column;
    QStringList commands;
};
const QVector<Category>& categories();
const Category* categoryOf(const QString& node);

// The rights a new operator gets in each of right1 … right9.
inline const QString NewRights = QStringLiteral("11111111111111111111");

// Operator names in table order.
QStringList names(Db& db);
// The branches an operator may belong to: "总部", then every 分店.
QStringList branches(Db& db);
// The operator's row, found as login finds it (on SQLite regardless of case).
std::optional<qint64> idOf(Db& db, const QString& name);
// Whether two names find the same operator's row, as login matches names.
bool sameOperator(Db& db, const QString& a, const QString& b);
// A category's rights string of an operator (empty when there is none).
QString rights(Db& db, const QString& name, const QString& column);

// Somebody must always be able to manage operators: a change that would leave
// no operator holding 权限管理 (string 5, position 2) is refused. The check
// runs in the change's own transaction, which no other change of the
// operators runs beside, so two administrators at once cannot both succeed.
QString lastManagerRightsText();
QString lastManagerDeleteText();
// Writes the rights string; returns the refusal, or nothing when written.
std::optional<QString> setRights(Db& db, const QString& name, const QString& column, const QString& value);
enum class Removal { Removed, NotFound, Refused };
// Deletes the operator (Refused: the last one holding 权限管理).
Removal remove(Db& db, const QString& name);

// What the operator dialog entered.
struct Entry {
    std::optional<qint64> id;  // the operator being changed; none for a new one
    QString name, password, repeat, branch;
};
// Checks the entry and writes it (the password as a salted hash). Returns the
// refusal message, or nothing when the operator was written.
std::optional<QString> save(Db& db, const Entry& e);

}  // namespace operators

class Tcaozuoyuan_add;

class Tcaozuoyuan_list : public QDialog {
    Q_OBJECT
public:
    explicit Tcaozuoyuan_list(QWidget* parent = nullptr);

    QTreeWidget* TreeView1;
    QListWidget* clb;
    QPushButton* Button1;  // 新建
    QPushButton* Button4;  // 删除
    QPushButton* Button2;  // 修改
    QPushButton* Button3;  // 退出

    // Rebuilds the tree from 登陆 (on every activation).
    void FormActivate();
    void TreeView1Change(QTreeWidgetItem* node);
    void clbClick();
    void Button1Click();
    void Button2Click();
    void Button4Click();

    // The operator dialog opened last by 新建 or 修改 (null once closed).
    Tcaozuoyuan_add* editor() const { return editor_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void openEditor(std::optional<qint64> id);
    bool filling_ = false;
    QString shownOperator_, shownColumn_;  // what the check list shows; empty before any category
    Tcaozuoyuan_add* editor_ = nullptr;
};

}  // namespace sd
