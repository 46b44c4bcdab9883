#pragma once
// Small pieces the member windows build their controls with.
#include <QBoxLayout>
#include <QPushButton>
#include <initializer_list>

namespace sd::members {

// A control under its component name.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A button that Enter in another control does not press.
inline QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    return b;
}

// The buttons in a row, to the right.
inline void addButtonRow(QBoxLayout* lay, std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    lay->addLayout(row);
}

}  // namespace sd::members
