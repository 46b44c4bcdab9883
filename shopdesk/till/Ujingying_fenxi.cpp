#include "Ujingying_fenxi.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPrinter>
#include <QSplitter>
#include <QStandardPaths>
#include <QValueAxis>
#include <QVBoxLayout>
#include <Udm.h>
#include <dates.h>
#include <report.h>
#include <ui.h>
#include <xlsx.h>

namespace sd::till {

namespace {

constexpr int ChartLabels = 30;  // bars beyond these stay in the table only

double number(const QVariant& v)
{
    return v.userType() == qMetaTypeId<Money>() ? v.value<Money>().toDouble() : v.toDouble();
}

QString cellText(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.userType() == qMetaTypeId<Money>()) return v.value<Money>().toString();
    return v.toString();
}

}  // namespace

QChart* makeChart(const analysis::Report& r)
{
    auto* chart = new QChart;
    chart->setTitle(r.title);
    chart->setAnimationOptions(QChart::NoAnimation);
    const int shown = int(std::min<qsizetype>(r.rows.size(), ChartLabels));
    if (r.pie) {
        auto* pie = new QPieSeries(chart);
        const int column = r.valueColumns.value(0, 1);
        for (int i = 0; i < shown; ++i) {
            const double v = number(r.rows[i].value(column));
            if (v > 0) pie->append(r.rows[i].value(r.labelColumn).toString(), v);
        }
        pie->setLabelsVisible(true);
        chart->addSeries(pie);
        return chart;
    }
    auto* bars = new QBarSeries(chart);
    QStringList labels;
    double low = 0, high = 0;
    for (int i = 0; i < shown; ++i) labels << r.rows[i].value(r.labelColumn).toString();
    for (int column : r.valueColumns) {
        auto* set = new QBarSet(r.headings.value(column));
        for (int i = 0; i < shown; ++i) {
            const double v = number(r.rows[i].value(column));
            *set << v;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        bars->append(set);
    }
    chart->addSeries(bars);
    auto* x = new QBarCategoryAxis(chart);
    x->append(labels);
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    auto* y = new QValueAxis(chart);
    y->setRange(low, high > low ? high : low + 1);
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    chart->legend()->setVisible(r.valueColumns.size() > 1);
    return chart;
}

QImage renderChart(const analysis::Report& r, const QSize& size)
{
    // Drawn from a scene of its own: a view lays its chart out only when shown.
    QGraphicsScene scene;
    QChart* chart = makeChart(r);
    scene.addItem(chart);  // the scene owns it
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    scene.setSceneRect(chart->geometry());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    scene.render(&p, QRectF(QPointF(0, 0), QSizeF(size)), scene.sceneRect());
    return image;
}

void exportXlsx(const analysis::Report& r, const QString& path)
{
    QList<QList<QVariant>> rows = r.rows;
    if (!r.totals.isEmpty()) rows.append(r.totals);
    if (!r.note.isEmpty()) rows.append({r.note});
    xlsx::writeSheet(path, r.headings, rows, r.title);
}

namespace {

// Title, period, chart and table on the pages of `device`.
void paintReport(QPagedPaintDevice& device, const analysis::Report& r, const QString& period)
{
    QPainter p(&device);
    const QRect page = p.viewport();
    const int w = page.width();
    QFont title = p.font();
    title.setPointSize(16);
    title.setBold(true);
    QFont body = p.font();
    body.setPointSize(9);
    p.setFont(title);
    const int titleHeight = p.fontMetrics().height();
    p.drawText(QRect(0, 0, w, titleHeight), Qt::AlignHCenter, r.title);
    p.setFont(body);
    const int line = p.fontMetrics().height() * 14 / 10;
    int y = titleHeight + line / 2;
    p.drawText(QRect(0, y, w, line), Qt::AlignHCenter, period);
    y += line;
    const QImage chart = renderChart(r, QSize(960, 480));
    const int chartHeight = w * chart.height() / chart.width();
    p.drawImage(QRect(0, y, w, chartHeight), chart);
    y += chartHeight + line;
    const int columns = int(r.headings.size());
    const int cw = columns > 0 ? w / columns : w;
    const auto row = [&](const QList<QVariant>& cells, bool bold) {
        if (y + line > page.height()) {
            device.newPage();
            y = 0;
        }
        QFont f = body;
        f.setBold(bold);
        p.setFont(f);
        for (int c = 0; c < columns; ++c)
            p.drawText(QRect(c * cw, y, cw - 4, line), c == 0 ? Qt::AlignLeft : Qt::AlignRight,
                       p.fontMetrics().elidedText(cellText(cells.value(c)), Qt::ElideRight, cw - 4));
        y += line;
    };
    QList<QVariant> heads;
    for (const QString& h : r.headings) heads << h;
    row(heads, true);
    for (const auto& cells : r.rows) row(cells, false);
    if (!r.totals.isEmpty()) row(r.totals, true);
    if (!r.note.isEmpty()) {
        p.setFont(body);
        const QRect box = p.fontMetrics().boundingRect(QRect(0, 0, w, page.height()), Qt::TextWordWrap, r.note);
        if (y + box.height() > page.height()) {
            device.newPage();
            y = 0;
        }
        p.drawText(QRect(0, y, w, box.height()), Qt::TextWordWrap, r.note);
    }
}

}  // namespace

void exportPdf(const analysis::Report& r, const QString& period, const QString& path)
{
    QPdfWriter pdf(path);
    pdf.setTitle(r.title);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Portrait);
    pdf.setResolution(150);
    paintReport(pdf, r, period);
    if (!QFileInfo(path).exists() || QFileInfo(path).size() == 0)
        throw report::ReportError(QStringLiteral("无法写入文件 %1").arg(path));
}

void printReport(const analysis::Report& r, const QString& period)
{
    const QString redirect = report::printRedirect();
    if (!redirect.isEmpty()) {
        // Numbered like the other redirected print jobs.
        const QDir dir(redirect);
        int n = 1;
        while (dir.exists(QStringLiteral("%1-%2.pdf").arg(r.title).arg(n))) ++n;
        exportPdf(r, period, dir.filePath(QStringLiteral("%1-%2.pdf").arg(r.title).arg(n)));
        return;
    }
    QPrinter printer;
    if (!printer.isValid()) throw report::ReportError(QStringLiteral("没有可用的打印机"));
    printer.setDocName(r.title);
    paintReport(printer, r, period);
}

TFjingying_fenxi::TFjingying_fenxi(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFjingying_fenxi"));
    setWindowTitle(QStringLiteral("经营分析"));
    resize(1100, 680);
    const auto combo = [this](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        return c;
    };
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    const auto date = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    ComboBox1 = combo("ComboBox1", false);
    for (analysis::View v : analysis::allViews()) ComboBox1->addItem(analysis::caption(v), int(v));
    dp1 = date("dp1");
    dp2 = date("dp2");
    ComboBox2 = combo("ComboBox2", false);
    ComboBox2->addItems({QStringLiteral("按日"), QStringLiteral("按周"), QStringLiteral("按月")});
    ComboBox3 = combo("ComboBox3", false);
    ComboBox3->addItems({QStringLiteral("不对比"), QStringLiteral("对比上一期间"), QStringLiteral("对比去年同期")});
    ComboBox4 = combo("ComboBox4", false);
    ComboBox5 = combo("ComboBox5", false);
    ComboBox6 = combo("ComboBox6", false);
    ComboBox7 = combo("ComboBox7", false);
    Button1 = button("Button1", QStringLiteral("查询"));
    Button2 = button("Button2", QStringLiteral("导出Excel"));
    Button3 = button("Button3", QStringLiteral("导出PDF"));
    Button4 = button("Button4", QStringLiteral("打印"));
    Button5 = button("Button5", QStringLiteral("关闭"));
    Chart1 = new QChartView(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    Grid1 = new QTableWidget(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->verticalHeader()->hide();
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);

    auto* top = new QHBoxLayout;
    const auto labelled = [&](const QString& caption, QWidget* w) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(w);
        w->setAccessibleName(caption);
        top->addWidget(l);
        top->addWidget(w);
    };
    labelled(QStringLiteral("报表"), ComboBox1);
    labelled(QStringLiteral("从"), dp1);
    labelled(QStringLiteral("到"), dp2);
    top->addWidget(ComboBox2);
    top->addWidget(ComboBox3);
    auto* filters = new QHBoxLayout;
    const auto filter = [&](const QString& caption, QWidget* w) {
        auto* l = new QLabel(caption, this);
        w->setAccessibleName(caption);
        filters->addWidget(l);
        filters->addWidget(w, 1);
    };
    filter(QStringLiteral("分店"), ComboBox4);
    filter(QStringLiteral("库房"), ComboBox5);
    filter(QStringLiteral("操作员"), ComboBox6);
    filter(QStringLiteral("导购员"), ComboBox7);
    top->addStretch();
    auto* split = new QSplitter(this);
    split->addWidget(Chart1);
    split->addWidget(Grid1);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label1, 1);
    for (QPushButton* b : {Button1, Button2, Button3, Button4, Button5}) buttons->addWidget(b);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(filters);
    lay->addWidget(split, 1);
    lay->addLayout(buttons);

    exportDir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    connect(Button1, &QPushButton::clicked, this, &TFjingying_fenxi::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFjingying_fenxi::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFjingying_fenxi::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFjingying_fenxi::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
}

void TFjingying_fenxi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    const QDate today = QDate::currentDate();
    dp1->setDate(QDate(today.year(), today.month(), 1));
    dp2->setDate(today);
    shown_ = false;
    ui::guarded([&] {
        Db& main = DM->ADOConnection1();
        const auto fill = [&](QComboBox* box, const QString& sql, const QString& field) {
            box->clear();
            box->addItem(QStringLiteral("全部"));
            const DataTable t = selectAll(main, sql);
            for (int r = 0; r < t.size(); ++r) box->addItem(t.value(r, field).toString());
        };
        fill(ComboBox4, QStringLiteral("select 分店 from 分店 order by 分店"), QStringLiteral("分店"));
        fill(ComboBox5, QStringLiteral("select 库房名称 from 库房名称 order by 库房名称"), QStringLiteral("库房名称"));
        fill(ComboBox6, QStringLiteral("select 用户 from 登陆 order by 用户"), QStringLiteral("用户"));
        fill(ComboBox7, QStringLiteral("select 姓名 from 导购员 order by 姓名"), QStringLiteral("姓名"));
    }, this);
}

analysis::Filter TFjingying_fenxi::filter() const
{
    analysis::Filter f;
    f.from = dp1->date();
    f.to = dp2->date();
    f.grouping = analysis::Grouping(std::max(0, ComboBox2->currentIndex()));
    f.compare = analysis::Compare(std::max(0, ComboBox3->currentIndex()));
    const auto chosen = [](const QComboBox* b) { return b->currentIndex() > 0 ? b->currentText() : QString(); };
    f.branch = chosen(ComboBox4);
    f.warehouse = chosen(ComboBox5);
    f.operatorName = chosen(ComboBox6);
    f.guide = chosen(ComboBox7);
    return f;
}

QString TFjingying_fenxi::periodText() const
{
    const analysis::Filter f = filter();
    QString t = QStringLiteral("%1 至 %2").arg(Dates::day(f.from), Dates::day(f.to));
    if (f.compare != analysis::Compare::None) {
        const auto [cf, ct] = analysis::comparisonPeriod(f);
        t += QStringLiteral("，对比 %1 至 %2").arg(Dates::day(cf), Dates::day(ct));
    }
    for (const QString& s : {f.branch, f.warehouse, f.operatorName, f.guide})
        if (!s.isEmpty()) t += QStringLiteral("，") + s;
    return t;
}

void TFjingying_fenxi::Button1Click()
{
    const analysis::Filter f = filter();
    const QString why = analysis::refusal(f);
    if (!why.isEmpty()) {
        ui::showMessage(why, this);
        return;
    }
    const auto v = analysis::View(ComboBox1->currentData().toInt());
    analysis::Report r;
    if (!ui::guarded([&] { r = analysis::run(DM->ADOConnection1(), v, f); }, this)) return;
    report_ = r;
    shown_ = true;
    QChart* old = Chart1->chart();
    Chart1->setChart(makeChart(report_));
    delete old;
    Grid1->clear();
    Grid1->setColumnCount(int(report_.headings.size()));
    Grid1->setHorizontalHeaderLabels(report_.headings);
    QList<QList<QVariant>> rows = report_.rows;
    if (!report_.totals.isEmpty()) rows.append(report_.totals);
    Grid1->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < report_.headings.size(); ++c) {
            auto* item = new QTableWidgetItem(cellText(rows[i].value(c)));
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (i == report_.rows.size()) {
                QFont b = item->font();
                b.setBold(true);
                item->setFont(b);
            }
            Grid1->setItem(i, c, item);
        }
    Grid1->resizeColumnsToContents();
    Label1->setText(report_.rows.isEmpty() ? QStringLiteral("所选期间没有数据。") + report_.note : report_.note);
}

QString TFjingying_fenxi::exportPath(const QString& suffix) const
{
    return QDir(exportDir).filePath(report_.title + QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_HHmmss_zzz"))
                                    + suffix);
}

void TFjingying_fenxi::Button2Click()
{
    if (!shown_) {
        ui::showMessage(QStringLiteral("请先查询"), this);
        return;
    }
    const QString path = exportPath(QStringLiteral(".xlsx"));
    if (ui::guarded([&] { exportXlsx(report_, path); }, this)) ui::openWithDesktop(path);
}

void TFjingying_fenxi::Button3Click()
{
    if (!shown_) {
        ui::showMessage(QStringLiteral("请先查询"), this);
        return;
    }
    const QString path = exportPath(QStringLiteral(".pdf"));
    if (ui::guarded([&] { exportPdf(report_, periodText(), path); }, this)) ui::openWithDesktop(path);
}

void TFjingying_fenxi::Button4Click()
{
    if (!shown_) {
        ui::showMessage(QStringLiteral("请先查询"), this);
        return;
    }
    ui::guarded([&] { printReport(report_, periodText()); }, this);
}

}  // namespace sd::till
