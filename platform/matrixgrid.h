#pragma once
// A quantity matrix: one header row and one header column around data cells
// that are typed into through an in-place line editor (Edit1) placed over the
// selected cell. Nothing here knows what the headers mean.
#include <QStringList>
#include <QTableWidget>

class QLineEdit;

namespace sd {

class MatrixGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit MatrixGrid(QWidget* parent = nullptr);

    // Column headers across row 0, row headers down column 0; every data cell empty.
    void setHeaders(const QStringList& columns, const QStringList& rows, const QString& corner = QString());
    QStringList columnHeaders() const { return columns_; }
    QStringList rowHeaders() const { return rows_; }
    // Data cells by header position (0-based over the data cells).
    QString cellText(int column, int row) const;
    void setCellText(int column, int row, const QString& text);
    // Whether the grid takes entries (false: a read-only display).
    void setEditable(bool on) { editable_ = on; }
    // Whether the arrow keys move the editor between data cells.
    void setArrowKeys(bool on) { arrowKeys_ = on; }

    // The in-place editor.
    QLineEdit* Edit1;
    // Stores the editor's text into the remembered cell (done on every key and
    // when the editor loses focus; call it before reading the cells).
    void storeEditor();

    // The grid's cell of the selected data cell (row, column), or (-1, -1).
    QPoint remembered() const { return remembered_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StringGrid1SelectCell(int row, int column);
    void placeEditor();
    QStringList columns_, rows_;
    QPoint remembered_{-1, -1};  // x = column, y = row of the grid
    bool editable_ = true;
    bool arrowKeys_ = false;
};

}  // namespace sd
