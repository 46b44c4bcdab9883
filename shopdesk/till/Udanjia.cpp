#include "Udanjia.h"

#include "tillwidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <ui.h>

namespace sd::till {

Tfdanjia::Tfdanjia(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfdanjia"));
    setWindowTitle(QStringLiteral("修改单价"));
    Label2 = makeLabel(this, QString(), "Label2");
    Edit1 = makeEdit(this, "Edit1");
    Button1 = makeButton(this, "Button1", QStringLiteral("确定"));
    Button2 = makeButton(this, "Button2", QStringLiteral("取消"));
    auto* lay = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(makeLabel(this, QStringLiteral("商品名称：")), 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(labelFor(this, QStringLiteral("商品定价："), Edit1), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    lay->addLayout(grid);
    addButtonRow(lay, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, &Tfdanjia::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->installEventFilter(this);
}

void Tfdanjia::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Edit1->setText(price.toString());
    Edit1->setFocus();
    Edit1->selectAll();
}

void Tfdanjia::Button1Click()
{
    ui::guarded([&] {
        const QString label = QStringLiteral("商品定价：");
        const Money p = readNumber(Edit1, label);
        try {
            if (check) check(p);
        } catch (const MoneyError&) {
            throw tooLarge(Edit1->text().trimmed(), label);
        }
        price = p;
        accept();
    }, this);
}

void Tfdanjia::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) return;  // Esc does not leave this dialog
    QDialog::keyPressEvent(e);
}

bool Tfdanjia::eventFilter(QObject* o, QEvent* e)
{
    if (QKeyEvent* k = keyPress(e); k && isEnter(k)) {
        Button1Click();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace sd::till
