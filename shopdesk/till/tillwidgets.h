#pragma once
// Small helpers shared by the till's windows: named controls and keys.
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace sd::till {

// A push button that Enter never presses by itself: the windows decide what
// Enter does in each box.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text);
QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& text = QString());
QLabel* makeLabel(QWidget* parent, const QString& text, const char* name = nullptr);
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

// Lets `filter` see the keys of `root` and of every widget inside it first.
void watchKeys(QWidget* root, QObject* filter);

}  // namespace sd::till
