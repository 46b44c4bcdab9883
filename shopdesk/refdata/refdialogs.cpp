#include "refdialogs.h"

#include <QLabel>
#include <partynames.h>
#include <ui.h>

namespace sd {

NameDialog::NameDialog(DataSet& ds, const QString& caption, const QString& label, const QString& field, Enter enter,
                       QWidget* parent)
    : RecordDialog(ds, caption, parent)
{
    DBEdit1 = addEdit(label, QStringLiteral("DBEdit1"), field);
    if (enter == EnterConfirms) confirmOnEnter(DBEdit1);
}

GroupMemberDialog::GroupMemberDialog(DataSet& ds, Shape shape, QWidget* parent)
    : RecordDialog(ds, shape.caption, parent), shape_(std::move(shape))
{
    DBComboBox1 = addCombo(shape_.groupLabel, QStringLiteral("DBComboBox1"), shape_.groupField);
    DBEdit1 = addEdit(shape_.memberLabel, QStringLiteral("DBEdit1"), shape_.memberField);
    confirmOnEnter(DBEdit1);
}

void GroupMemberDialog::FormShow()
{
    DBComboBox1->fill(dataSet().db(), shape_.groupSql, shape_.groupColumn, shape_.leadingGroups);
}

PartyDialog::PartyDialog(DataSet& ds, const Shape& shape, QWidget* parent)
    : RecordDialog(ds, shape.caption, parent), nameLabel_(shape.nameLabel)
{
    DBEdit1 = addEdit(shape.nameLabel, QStringLiteral("DBEdit1"), shape.nameField);
    DBEdit2 = addEdit(QStringLiteral("联系人"), QStringLiteral("DBEdit2"), QStringLiteral("联系人"));
    DBEdit3 = addEdit(QStringLiteral("联系电话"), QStringLiteral("DBEdit3"), QStringLiteral("联系电话"));
    DBEdit4 = addEdit(QStringLiteral("联系地址"), QStringLiteral("DBEdit4"), QStringLiteral("联系地址"));
    DBMemo1 = addMemo(QStringLiteral("客户备注"), QStringLiteral("DBMemo1"), QStringLiteral("备注"));
    DBEdit5 = addEdit(shape.balanceLabel, QStringLiteral("DBEdit5"), shape.balanceField);
    balanceNote = addNote(shape.balanceNote);
}

void PartyDialog::FormShow()
{
    const bool isNew = dataSet().state() == DataSet::State::Insert;
    DBEdit5->setVisible(isNew);
    labelOf(DBEdit5)->setVisible(isNew);
    balanceNote->setVisible(isNew);
    shownName_ = isNew ? QString() : dataSet().field(DBEdit1->field()).toString();
}

bool PartyDialog::checkRecord()
{
    DataSet& ds = dataSet();
    const QString name = ds.field(DBEdit1->field()).toString();
    const bool isNew = ds.state() == DataSet::State::Insert;
    if (!isNew && name == shownName_) return true;
    if (!partynames::taken(ds.db(), ds.table(), DBEdit1->field(), name, isNew ? QVariant() : ds.field(QStringLiteral("id"))))
        return true;
    ui::showMessage(partynames::takenText(nameLabel_, name), this);
    DBEdit1->setFocus();
    return false;
}

}  // namespace sd
