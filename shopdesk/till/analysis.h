#pragma once
// The owner's reports (经营分析): takings, margins, best and slowest sellers,
// sell-through, stock age and stock value. Every view is one or two
// aggregating statements over the period and the filters; no view reads a
// table's rows into memory, only the few rows it shows (a view lists at most
// RowLimit groups, and its totals come from a statement of their own).
//
// Sale lines carry their article, unit cost at the moment of the sale and
// warehouse from the cost upgrade on. Older lines have none: their article is
// found by name and their cost is the article's 预设进价; a view that used
// such lines says how many in its note.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <db.h>
#include <money.h>

namespace sd::till::analysis {

enum class View {
    Takings,        // 营业额 per day, week or month
    Tenders,        // 营业额 per tender
    MarginArticle,  // 毛利 per article
    MarginCategory, // per category
    MarginBrand,    // per brand
    BestArticles,   // 畅销商品
    SlowArticles,   // 滞销商品 (in stock, fewest sold)
    BestUnits,      // 畅销尺码颜色
    SizeCurve,      // 尺码曲线 per category
    SellThrough,    // 售罄率 since the first receipt
    StockAge,       // 库龄, with the stock's value at cost and at retail
};
QString caption(View v);
QList<View> allViews();

enum class Grouping { Day, Week, Month };
enum class Compare { None, Previous, LastYear };

struct Filter {
    QDate from, to;        // both days included
    Grouping grouping = Grouping::Day;
    Compare compare = Compare::None;
    QString branch;        // empty: all
    QString warehouse;
    QString operatorName;
    QString guide;
};

// The comparison period: the one just before, as long as the period, or the
// same days a year earlier. Invalid dates for Compare::None.
std::pair<QDate, QDate> comparisonPeriod(const Filter& f);

// Why the filter cannot be reported on, or empty: a missing date, an end
// before the start, a period beyond ten years.
QString refusal(const Filter& f);

constexpr int RowLimit = 50;
constexpr int MaxYears = 10;

struct Report {
    QString title;
    QStringList headings;
    QList<QList<QVariant>> rows;  // Money for amounts, QString for labels
    QList<QVariant> totals;       // over every group, not only the rows shown; empty where not meaningful
    QString note;                 // what the reader must know (fallback costs, grouping changed)
    int labelColumn = 0;
    QList<int> valueColumns;      // the columns the chart draws, one series each
    bool pie = false;
};

// Runs one view. Throws DbError; call refusal() first.
Report run(Db& main, View v, const Filter& f);

// The tender view lists the tenders of 销售支付 by their names, the fixed
// ones first, then the offered mobile ones, then any other by name; and last,
// under this label, the money received on wholesale documents (kept on their
// header only: wholesale writes no 销售支付). `names` in that order.
inline const QString WholesaleReceived = QStringLiteral("批发收款");
QStringList tenderOrder(const QStringList& names);

// For the benchmark: while set, every statement a view runs goes to `trace`
// in its positional form ("?" placeholders) with its parameters as text.
struct Statement {
    QString sql;
    QStringList params;
};
void setTrace(QVector<Statement>* trace);

}  // namespace sd::till::analysis
