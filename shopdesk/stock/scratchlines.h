#pragma once
// The article lines of a stock document being entered, kept in the
// workstation's scratch tables: one article line (入库临时表 / 出库临时表) and
// its size rows (入库尺码临时表 / 出库尺码临时表), tied by the line's 临时码.
#include <QString>
#include <QStringList>
#include <QVector>
#include <db.h>
#include <money.h>
#include <sizecolour.h>

namespace sd::stock {

// Incoming lines (receipts, customer returns) or outgoing ones (purchase
// returns, wholesale sales).
enum class Direction { Incoming, Outgoing };

QString linesTable(Direction d);  // 入库临时表 / 出库临时表
QString sizesTable(Direction d);  // 入库尺码临时表 / 出库尺码临时表

// What the matrix dialog is handed about the article.
struct Article {
    qint64 id = 0;  // 商品编码
    QString name;   // 商品名称
    QString number; // 货号
    QString sizeRule;
    QString colourGroup;
};
Article articleById(Db& main, qint64 id);

// Headers of the article's matrix, in database order.
using sd::coloursOf;
using sd::sizesOf;

// One cell of the matrix as typed.
struct Cell {
    QString size, colour, text;
};
struct SizeQuantity {
    QString size, colour;
    Money quantity;
};
// What a cell holding 0 means: no line on a document, a count of zero when
// counting stock. An empty cell is no entry either way.
enum class ZeroCell { NoEntry, Counted };
// Reads the typed cells: anything but an empty cell (or a zero, see ZeroCell)
// must be a whole number of pieces, or MoneyError says which text is wrong.
QVector<SizeQuantity> readCells(const QVector<Cell>& cells, ZeroCell zero = ZeroCell::NoEntry);

// A 临时码 never given before on this workstation: the uptime in milliseconds,
// moved on past the last one given (two lines in one millisecond) and past
// any code still in the scratch tables.
QString nextTempCode(Db& temp, Direction d);

// Writes one article line with its size rows in one scratch transaction and
// returns its 临时码. The line's 数量 is the sum of the size rows.
QString addLine(Db& temp, Direction d, const Article& a, const QVector<SizeQuantity>& sizes);
// Removes a line and exactly its size rows.
void deleteLine(Db& temp, Direction d, const QString& tempCode);
void clearLines(Db& temp, Direction d);

// A line as the document saver reads it back.
struct Line {
    QString tempCode;
    qint64 articleId = 0;
    QString name, number;
    Money quantity, price, amount;
    QVector<SizeQuantity> sizes;
};
QVector<Line> readLines(Db& temp, Direction d);
// Sets a line's 单价 and its 金额 = 数量 × 单价; returns the 金额. An
// outgoing line's 单价 is the wholesale price or a purchase return's unit
// cost, an incoming line's the purchase receipt's unit cost.
Money setPrice(Db& temp, const QString& tempCode, Money price, Direction d = Direction::Outgoing);
// "select sum(金额)" of the lines; empty text when there are none.
QString amountTotal(Db& temp, Direction d = Direction::Outgoing);
// A temp.db made before incoming lines had a unit cost gets the columns
// 单价 and 金额 of 入库临时表 (scratch rows only, emptied on every use).
void addScratchCostColumns(Db& temp);

}  // namespace sd::stock
