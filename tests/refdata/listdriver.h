#pragma once
// Driving list windows and their edit dialogs as a user would.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <db.h>
#include <functional>
#include <listwindow.h>
#include <ui.h>

namespace sd::test {

// Replaces a box's text by typing (any text: QTest::keyClicks knows Latin-1 only).
inline void type(QWidget* box, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(box);
    if (!edit) edit = box->findChild<QLineEdit*>();
    QVERIFY(edit);
    edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
        return;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
    QCOMPARE(edit->text(), text);
}

// Every row of a statement as "a|b|…", numbers as plain decimals, null as
// "∅"; sorted, as the engines return rows in different orders after updates.
inline QStringList rowsOf(Db& db, const QString& sql)
{
    QStringList out;
    const DataTable t = selectAll(db, sql);
    for (const auto& r : t.rows) {
        QStringList cells;
        for (const QVariant& v : r) {
            if (v.isNull()) cells << QStringLiteral("∅");
            else if (auto m = Money::tryParse(v.toString())) cells << m->toString();
            else cells << v.toString();
        }
        out << cells.join(u'|');
    }
    out.sort();
    return out;
}

inline QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// What a grid shows in one column, top to bottom.
inline QStringList gridTexts(const DBGrid* grid, int column = 0)
{
    QStringList out;
    const auto* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
    return out;
}

// Clicks a button that opens the page's dialog and drives the dialog with
// `drive`; returns the dialog's result.
template <class Dialog>
void withDialog(ui::Script& s, QPushButton* button, std::function<void(Dialog*)> drive)
{
    QVERIFY(button);
    bool ran = false;
    s.onDialog([&](QDialog* d) {
        ran = true;
        auto* dialog = qobject_cast<Dialog*>(d);
        QVERIFY(dialog);
        drive(dialog);
    });
    button->click();
    QVERIFY2(ran, "no dialog was shown");
}

}  // namespace sd::test
