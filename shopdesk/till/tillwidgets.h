#pragma once
// Small helpers shared by the till's windows: named controls and keys.
#include <QBoxLayout>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <money.h>

namespace sd::till {

// A push button that Enter never presses by itself: the windows decide what
// Enter does in each box.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text);
QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& text = QString());
QLabel* makeLabel(QWidget* parent, const QString& text, const char* name = nullptr);
// A label for `box`: its buddy, and the box's accessible name is the label's
// text without the colon and the spacing ("现    金" names the box "现金").
QLabel* labelFor(QWidget* parent, const QString& text, QWidget* box);
// A form row of a label and its box, named as labelFor does.
void addLabelledRow(QFormLayout* form, const QString& text, QWidget* box);

// The 确定/取消 row at the bottom of a dialog, right-aligned.
void addButtonRow(QBoxLayout* layout, QPushButton* ok, QPushButton* cancel);

inline bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }
inline bool isKeypad(const QKeyEvent* e, int key)
{
    return e->key() == key && (e->modifiers() & Qt::KeypadModifier);
}

// The key of a key-press event, or nullptr for any other event.
inline QKeyEvent* keyPress(QEvent* e)
{
    return e->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(e) : nullptr;
}

// The number typed in `box`, whose label is `label` ("数量："). An empty box,
// a text that is no number and a number too large to keep are refused with
// MoneyError saying in plain words what to type.
Money readNumber(const QLineEdit* box, const QString& label);
// The refusal of a number that is too large, for a box whose value made a
// computed amount overflow.
MoneyError tooLarge(const QString& text, const QString& label);

// Lets `filter` see the keys of `root` and of every widget inside it first.
void watchKeys(QWidget* root, QObject* filter);

}  // namespace sd::till
