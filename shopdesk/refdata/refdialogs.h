#pragma once
// The shapes of the reference edit dialogs.
#include <listwindow.h>

namespace sd {

// One name box (DBEdit1).
class NameDialog : public RecordDialog {
    Q_OBJECT
public:
    enum Enter { EnterIgnored, EnterConfirms };
    NameDialog(DataSet& ds, const QString& caption, const QString& label, const QString& field, Enter enter,
               QWidget* parent);
    DBEdit* DBEdit1;
};

// A member of a group: the group drop-down (DBComboBox1), filled on showing
// from a statement and open to typed text, and the member's name box
// (DBEdit1), in which Enter acts as 确定.
class GroupMemberDialog : public RecordDialog {
    Q_OBJECT
public:
    struct Shape {
        QString caption;
        QString groupLabel, groupField;
        QString groupSql, groupColumn;  // where the groups are read
        QStringList leadingGroups;      // offered before the groups read
        QString memberLabel, memberField;
    };
    GroupMemberDialog(DataSet& ds, Shape shape, QWidget* parent);
    DBComboBox* DBComboBox1;
    DBEdit* DBEdit1;

protected:
    void FormShow() override;

private:
    Shape shape_;
};

// A supplier or a trade customer: name, contact, remark and the opening
// balance, which is shown only while the party is new.
class PartyDialog : public RecordDialog {
    Q_OBJECT
public:
    struct Shape {
        QString caption;
        QString nameLabel, nameField;
        QString balanceLabel, balanceField, balanceNote;
    };
    PartyDialog(DataSet& ds, const Shape& shape, QWidget* parent);
    DBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5;
    DBMemo* DBMemo1;
    QLabel* balanceNote;

protected:
    void FormShow() override;
    // Refuses a name that another party holds (a name shared from before may
    // stay while it is not changed).
    bool checkRecord() override;

private:
    QString nameLabel_, shownName_;
};

}  // namespace sd
