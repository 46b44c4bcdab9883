#include "Ushuliang.h"

#include "tillwidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <ui.h>

namespace sd::till {

TFshuliang::TFshuliang(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFshuliang"));
    setWindowTitle(QStringLiteral("修改数量"));
    Edit2 = makeEdit(this, "Edit2");
    Button1 = makeButton(this, "Button1", QStringLiteral("确定"));
    Button2 = makeButton(this, "Button2", QStringLiteral("取消"));
    auto* lay = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(labelFor(this, QStringLiteral("数量："), Edit2));
    row->addWidget(Edit2);
    lay->addLayout(row);
    addButtonRow(lay, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, &TFshuliang::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFshuliang::Button2Click);
    Edit2->installEventFilter(this);
}

void TFshuliang::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Edit2->setText(quantity.toString());
    Edit2->selectAll();
    Edit2->setFocus();
}

void TFshuliang::Button1Click()
{
    ui::guarded([&] {
        const QString label = QStringLiteral("数量：");
        const Money q = readNumber(Edit2, label);
        // Only a valid quantity is handed back, so that leaving the dialog
        // after the refusal never writes it.
        if (q > Money(0)) {
            try {
                if (check) check(q);
            } catch (const MoneyError&) {
                throw tooLarge(Edit2->text().trimmed(), label);
            }
            quantity = q;
            accept();
        } else {
            ui::showMessage(QStringLiteral("退货数量不能小于等于0"), this);
        }
    }, this);
}

void TFshuliang::Button2Click()
{
    quantity = Money(0);
    reject();
}

bool TFshuliang::eventFilter(QObject* o, QEvent* e)
{
    if (QKeyEvent* k = keyPress(e); k && isEnter(k)) {
        Button1Click();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace sd::till
