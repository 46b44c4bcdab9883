#include "tillwidgets.h"

#include <QHBoxLayout>
#include <QRegularExpression>

namespace sd::till {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel* makeLabel(QWidget* parent, const QString& text, const char* name)
{
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLabel* labelFor(QWidget* parent, const QString& text, QWidget* box)
{
    QLabel* l = makeLabel(parent, text);
    l->setBuddy(box);
    QString name = text;
    name.remove(QRegularExpression(QStringLiteral("[：:\\s]")));
    box->setAccessibleName(name);
    return l;
}

void addLabelledRow(QFormLayout* form, const QString& text, QWidget* box)
{
    form->addRow(labelFor(form->parentWidget(), text, box), box);
}

void addButtonRow(QBoxLayout* layout, QPushButton* ok, QPushButton* cancel)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

Money readNumber(const QLineEdit* box, const QString& label)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        throw MoneyError(QStringLiteral("请在“%1”框中输入数字，例如 100 或 99.5").arg(label));
    if (const std::optional<Money> v = Money::tryParse(text)) return *v;
    static const QRegularExpression number(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?(\\d+\\.?\\d*|\\.\\d+)")));
    if (number.match(text).hasMatch()) throw tooLarge(text, label);
    throw MoneyError(QStringLiteral("“%1”不是数字：请在“%2”框中只输入数字和一个小数点，例如 100 或 99.5")
                         .arg(text, label));
}

MoneyError tooLarge(const QString& text, const QString& label)
{
    return MoneyError(QStringLiteral("“%1”这个数字太大，无法计算金额，请检查“%2”框中的输入").arg(text, label));
}

void watchKeys(QWidget* root, QObject* filter)
{
    root->installEventFilter(filter);
    for (QWidget* w : root->findChildren<QWidget*>()) w->installEventFilter(filter);
}

}  // namespace sd::till
