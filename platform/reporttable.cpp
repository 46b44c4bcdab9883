#include "reporttable.h"

#include "dates.h"
#include "money.h"

namespace sd::report {

namespace {

constexpr double A4Short = 595.28, A4Long = 841.89, Margin = 28;
constexpr double LineHeight = 14;

Item textItem(double x, double y, double w, double h, const QString& text, const QFont& font, Qt::Alignment align)
{
    Item it;
    it.kind = Item::Text;
    it.x = x;
    it.y = y;
    it.w = w;
    it.h = h;
    it.text = text;
    it.font = font;
    it.align = align | Qt::AlignVCenter;
    return it;
}

Item lineItem(double y, double w)
{
    Item it;
    it.kind = Item::Line;
    it.y = y;
    it.w = w;
    return it;
}

// A literal text: brackets doubled so that no field is read into it.
QString literal(QString s) { return s.replace(QLatin1Char('['), QStringLiteral("[[")); }

}  // namespace

Template tableTemplate(const TableReport& r)
{
    Template t;
    t.width = r.landscape ? A4Long : A4Short;
    t.height = r.landscape ? A4Short : A4Long;
    t.margins = QMarginsF(Margin, Margin, Margin, Margin);
    t.font = QFont(QStringLiteral("Noto Sans CJK SC"));
    t.font.setPointSizeF(8);
    const double width = t.width - 2 * Margin;
    double total = 0;
    for (const TableColumn& c : r.columns) total += c.weight > 0 ? c.weight : 1;
    QVector<double> xs, ws;
    double x = 0;
    for (const TableColumn& c : r.columns) {
        const double w = width * (c.weight > 0 ? c.weight : 1) / (total > 0 ? total : 1);
        xs << x;
        ws << w;
        x += w;
    }
    auto align = [&](int i) { return r.columns[i].number ? Qt::AlignRight : Qt::AlignLeft; };

    QFont titleFont = t.font;
    titleFont.setPointSizeF(14);
    titleFont.setBold(true);
    QFont headFont = t.font;
    headFont.setBold(true);
    Band title{Band::Title, 0, {}};
    title.items << textItem(0, 0, width, 22, literal(r.title), titleFont, Qt::AlignHCenter);
    double y = 24;
    if (!r.subtitle.isEmpty()) {
        title.items << textItem(0, y, width, LineHeight, literal(r.subtitle), t.font, Qt::AlignHCenter);
        y += LineHeight + 2;
    }
    for (int i = 0; i < r.columns.size(); ++i) {
        const TableColumn& c = r.columns[i];
        title.items << textItem(xs[i], y, ws[i] - 2, LineHeight, literal(c.title.isEmpty() ? c.field : c.title), headFont,
                                align(i));
    }
    y += LineHeight;
    title.items << lineItem(y + 1, width);
    title.height = y + 3;
    t.bands << title;

    Band detail{Band::Detail, LineHeight, {}};
    for (int i = 0; i < r.columns.size(); ++i)
        detail.items << textItem(xs[i], 0, ws[i] - 2, LineHeight, QLatin1Char('[') + r.columns[i].field + QLatin1Char(']'),
                                 t.font, align(i));
    t.bands << detail;

    Band summary{Band::Summary, LineHeight + 4, {}};
    summary.items << lineItem(1, width);
    bool labelled = false;
    for (int i = 0; i < r.columns.size(); ++i) {
        const auto s = r.sums.find(r.columns[i].field);
        if (s != r.sums.end()) {
            summary.items << textItem(xs[i], 3, ws[i] - 2, LineHeight, literal(*s), headFont, align(i));
        } else if (!labelled) {
            summary.items << textItem(xs[i], 3, ws[i] - 2, LineHeight, QStringLiteral("合计"), headFont, Qt::AlignLeft);
            labelled = true;
        }
    }
    t.bands << summary;
    return t;
}

Prepared prepareTable(const TableReport& r, const DataTable& rows)
{
    // Cells as the grids show them: amounts without PostgreSQL's trailing
    // zeros, moments as "yyyy-MM-dd HH:mm:ss".
    DataTable shown = rows;
    QVector<int> numbers;
    for (const TableColumn& c : r.columns)
        if (c.number && shown.column(c.field) >= 0) numbers << shown.column(c.field);
    for (auto& row : shown.rows)
        for (int c = 0; c < row.size(); ++c) {
            QVariant& v = row[c];
            if (v.isNull()) continue;
            if (numbers.contains(c)) {
                try {
                    v = Money::fromVariant(v).toString();
                } catch (const MoneyError&) {  // printed as stored
                }
            } else if (v.typeId() == QMetaType::QDateTime) {
                v = Dates::moment(v.toDateTime());
            } else if (v.typeId() == QMetaType::QDate) {
                v = Dates::day(v.toDate());
            }
        }
    return prepare(tableTemplate(r), {{}, shown});
}

}  // namespace sd::report
