#include "matrixgrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

namespace sd {

namespace {
QTableWidgetItem* headerCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(QColor(0xF0, 0xF0, 0xF0));
    return item;
}
}  // namespace

MatrixGrid::MatrixGrid(QWidget* parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    Edit1 = new QLineEdit(viewport());
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();
    Edit1->installEventFilter(this);
    connect(this, &QTableWidget::cellClicked, this, &MatrixGrid::StringGrid1SelectCell);
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { StringGrid1SelectCell(row, column); });
    connect(Edit1, &QLineEdit::textEdited, this, [this] { storeEditor(); });
}

void MatrixGrid::setHeaders(const QStringList& columns, const QStringList& rows, const QString& corner)
{
    Edit1->hide();
    remembered_ = {-1, -1};
    columns_ = columns;
    rows_ = rows;
    clear();
    setColumnCount(int(columns.size()) + 1);
    setRowCount(int(rows.size()) + 1);
    setItem(0, 0, headerCell(corner));
    for (int c = 0; c < columns.size(); ++c) setItem(0, c + 1, headerCell(columns[c]));
    for (int r = 0; r < rows.size(); ++r) {
        setItem(r + 1, 0, headerCell(rows[r]));
        for (int c = 0; c < columns.size(); ++c) setItem(r + 1, c + 1, new QTableWidgetItem(QString()));
    }
}

QString MatrixGrid::cellText(int column, int row) const
{
    const QTableWidgetItem* i = item(row + 1, column + 1);
    return i ? i->text() : QString();
}

void MatrixGrid::setCellText(int column, int row, const QString& text)
{
    if (QTableWidgetItem* i = item(row + 1, column + 1)) i->setText(text);
    // The editor over that cell shows the new text, or it would store its old one back.
    if (Edit1->isVisible() && remembered_ == QPoint(column + 1, row + 1)) Edit1->setText(text);
}

void MatrixGrid::StringGrid1SelectCell(int row, int column)
{
    // Entry happens in the data cells only.
    if (!editable_ || row < 1 || column < 1) return;
    if (QPoint(column, row) == remembered_ && Edit1->isVisible()) return;
    storeEditor();
    remembered_ = {column, row};
    placeEditor();
}

void MatrixGrid::placeEditor()
{
    const QRect r = visualRect(model()->index(remembered_.y(), remembered_.x()));
    Edit1->setGeometry(r);
    Edit1->setText(item(remembered_.y(), remembered_.x())->text());
    Edit1->show();
    Edit1->setFocus();
    Edit1->selectAll();
}

void MatrixGrid::storeEditor()
{
    if (remembered_.x() < 1 || !Edit1->isVisible()) return;
    if (QTableWidgetItem* i = item(remembered_.y(), remembered_.x())) i->setText(Edit1->text());
}

bool MatrixGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        storeEditor();  // Edit1Exit
        Edit1->hide();
    } else if (watched == Edit1 && event->type() == QEvent::KeyPress && arrowKeys_) {
        // Edit1KeyDown: the arrow keys move the editor, staying on the data cells.
        const int key = static_cast<QKeyEvent*>(event)->key();
        QPoint to = remembered_;
        if (key == Qt::Key_Left) to.rx() -= 1;
        else if (key == Qt::Key_Right) to.rx() += 1;
        else if (key == Qt::Key_Up) to.ry() -= 1;
        else if (key == Qt::Key_Down) to.ry() += 1;
        else return false;
        storeEditor();
        if (to.x() >= 1 && to.x() < columnCount() && to.y() >= 1 && to.y() < rowCount()) {
            remembered_ = to;
            setCurrentCell(to.y(), to.x());
        }
        placeEditor();
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

}  // namespace sd
