#pragma once
// 经营分析: the owner's reports, each a chart with its table beside it, over a
// period with an optional comparison period and filters; every view exports
// to .xlsx and PDF and prints.
#include "analysis.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

class QChart;
class QChartView;

namespace sd::till {

// The chart of a report, titled with the report's title: bars per label (the
// first RowLimit rows), one set per value column, or a pie.
QChart* makeChart(const analysis::Report& r);
// The chart drawn offscreen into an image of the given size.
QImage renderChart(const analysis::Report& r, const QSize& size);
// The report as a spreadsheet: headings, rows, the totals row.
void exportXlsx(const analysis::Report& r, const QString& path);
// The report on pages: title, period, chart, table, totals, note. Printing
// goes to the default printer, or as PDF to the print redirect folder.
void exportPdf(const analysis::Report& r, const QString& period, const QString& path);
void printReport(const analysis::Report& r, const QString& period);

class TFjingying_fenxi : public QDialog {
    Q_OBJECT
public:
    explicit TFjingying_fenxi(QWidget* parent = nullptr);

    QComboBox* ComboBox1;  // view
    QDateEdit* dp1;        // from
    QDateEdit* dp2;        // to
    QComboBox* ComboBox2;  // 按日 / 按周 / 按月
    QComboBox* ComboBox3;  // 对比
    QComboBox* ComboBox4;  // 分店
    QComboBox* ComboBox5;  // 库房
    QComboBox* ComboBox6;  // 操作员
    QComboBox* ComboBox7;  // 导购员
    QPushButton* Button1;  // 查询
    QPushButton* Button2;  // 导出Excel
    QPushButton* Button3;  // 导出PDF
    QPushButton* Button4;  // 打印
    QPushButton* Button5;  // 关闭
    QChartView* Chart1;
    QTableWidget* Grid1;
    QLabel* Label1;        // note

    QString exportDir;     // where exports go (the temporary folder by default)
    const analysis::Report& report() const { return report_; }

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    analysis::Filter filter() const;
    QString periodText() const;
    QString exportPath(const QString& suffix) const;
    analysis::Report report_;
    bool shown_ = false;  // a query has run since the window opened
};

}  // namespace sd::till
