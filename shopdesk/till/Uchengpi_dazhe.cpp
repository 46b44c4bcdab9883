#include "Uchengpi_dazhe.h"

#include "tillwidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <ui.h>

namespace sd::till {

TFchengpi_dazhe::TFchengpi_dazhe(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFchengpi_dazhe"));
    setWindowTitle(QStringLiteral("成批打折"));
    Edit2 = makeEdit(this, "Edit2", QStringLiteral("100"));
    Button1 = makeButton(this, "Button1", QStringLiteral("确定"));
    Button2 = makeButton(this, "Button2", QStringLiteral("取消"));
    auto* lay = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(labelFor(this, QStringLiteral("整体打折："), Edit2));
    row->addWidget(Edit2);
    row->addWidget(makeLabel(this, QStringLiteral("%")));
    lay->addLayout(row);
    addButtonRow(lay, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, &TFchengpi_dazhe::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFchengpi_dazhe::Button2Click);
    watchKeys(this, this);
}

void TFchengpi_dazhe::Button1Click()
{
    rate.reset();
    ui::guarded([&] {
        // "0" is what 取消 leaves in the box: it changes nothing.
        if (Edit2->text() != QLatin1String("0")) rate = readNumber(Edit2, QStringLiteral("整体打折："));
        accept();
    }, this);
}

void TFchengpi_dazhe::Button2Click()
{
    rate.reset();
    Edit2->setText(QStringLiteral("0"));
    reject();
}

bool TFchengpi_dazhe::eventFilter(QObject* o, QEvent* e)
{
    QKeyEvent* k = keyPress(e);
    if (!k) return QDialog::eventFilter(o, e);
    if (k->key() == Qt::Key_Escape) {
        // Esc leaves with the box's text, when it is a rate.
        rate = Edit2->text() == QLatin1String("0") ? std::nullopt : Money::tryParse(Edit2->text());
        reject();
        return true;
    }
    if (o == Edit2 && isEnter(k)) {
        Button1Click();
        return true;
    }
    return false;
}

}  // namespace sd::till
