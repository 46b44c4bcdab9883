#pragma once
// Hang-tag printing ("打印吊牌"): the units the caller hands in, each with a
// number of tags to print, a label template (吊牌*.sdr beside the program) and
// a system printer. 预览 lays the sheet out and shows it; the preview prints it
// to the chosen printer or saves it as PDF. The template and the printer last
// used are kept in sz.ini ([吊牌模板], [吊牌打印机]).
#include "unitcodes.h"

#include <QDialog>
#include <QVector>
#include <db.h>
#include <money.h>
#include <optional>
#include <report.h>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace sd {

// One unit as its tags show it.
struct HangTag {
    QString number;  // 货号
    QString name;    // 品名: the article's 商品名称
    QString size, colour;
    Money price;     // 销售价: the article's 零售价格
    QString code;    // 条形码; empty when the unit has none yet
    int count = 1;   // tags to print
};

struct TagRequest {
    unitcodes::Unit unit;
    int count = 1;
};

// The tags of the requested units, in the order first asked for; a unit asked
// for again adds its count to the first row. Counts stop at MaxTagCount. Units of articles no longer in
// 商品列表 are left out.
QVector<HangTag> hangTags(Db& main, const QVector<TagRequest>& wanted);

// The most tags of one unit printed at once.
constexpr int MaxTagCount = 9999;
// A tag count as typed: a whole number 0-9999 (empty reads as 0); nothing otherwise.
std::optional<int> parseTagCount(const QString& text);

// The label sheet: `count` labels of every tag, filled with 品名, 货号, 尺码,
// 颜色, 销售价 and 条形码. Throws report::ReportError naming the first unit to
// print that has no bar code, and when there is no tag to print.
report::Prepared prepareHangTags(const report::Template& t, const QVector<HangTag>& tags);

// The label templates beside the program, by name ("吊牌40x60"), and their files.
QStringList hangTagTemplates();
QString hangTagTemplateFile(const QString& name);

// The system printers, the default one first.
QStringList systemPrinters();

class TFdiaopai_dayin : public QDialog {
    Q_OBJECT
public:
    explicit TFdiaopai_dayin(QWidget* parent = nullptr);

    // Set by the caller before showing.
    QVector<HangTag> units;

    QTableWidget* StringGrid1;  // 货号 品名 尺码 颜色 销售价 条形码 数量
    QComboBox* ComboBox1;       // label template
    QComboBox* ComboBox2;       // printer
    QPushButton* Button1;       // 预览
    QPushButton* Button2;       // 关闭

    void FormShow();
    void Button1Click();

    // The sheet the last 预览 laid out.
    const report::Prepared& sheet() const { return sheet_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    report::Prepared sheet_;
};

}  // namespace sd
