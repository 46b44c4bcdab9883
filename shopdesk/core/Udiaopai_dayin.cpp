#include "Udiaopai_dayin.h"

#include "settings.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <paths.h>
#include <reportpreview.h>
#include <ui.h>

namespace sd {

QVector<HangTag> hangTags(Db& main, const QVector<TagRequest>& wanted)
{
    struct Article {
        bool found = false;
        QString number, name;
        Money price;
        QVector<unitcodes::UnitCode> codes;
    };
    QHash<qint64, Article> articles;
    QVector<HangTag> out;
    QVector<unitcodes::Unit> units;  // of the rows of `out`
    for (const TagRequest& w : wanted) {
        if (const qsizetype at = units.indexOf(w.unit); at >= 0) {
            out[at].count = int(std::min<qint64>(qint64(out[at].count) + w.count, MaxTagCount));
            continue;
        }
        auto a = articles.find(w.unit.article);
        if (a == articles.end()) {
            Article read;
            Query q(main);
            q.setSql(QStringLiteral("select * from 商品列表 where id=:id"));
            q.bind(QStringLiteral("id"), w.unit.article);
            q.open();
            if (!q.eof()) {
                read.found = true;
                read.number = q.str(QStringLiteral("货号"));
                read.name = q.str(QStringLiteral("商品名称"));
                read.price = q.money(QStringLiteral("零售价格"));
                q.close();
                read.codes = unitcodes::forArticle(main, w.unit.article);
            }
            a = articles.insert(w.unit.article, read);
        }
        if (!a->found) continue;
        HangTag t{a->number, a->name, w.unit.size, w.unit.colour, a->price, {}, std::min(w.count, MaxTagCount)};
        for (const unitcodes::UnitCode& c : a->codes)
            if (c.unit == w.unit) t.code = c.code;
        out.append(t);
        units.append(w.unit);
    }
    return out;
}

std::optional<int> parseTagCount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return std::nullopt;
    const int n = t.size() <= 4 ? t.toInt() : MaxTagCount + 1;
    if (n > MaxTagCount) return std::nullopt;
    return n;
}

report::Prepared prepareHangTags(const report::Template& t, const QVector<HangTag>& tags)
{
    QVector<std::function<QString(const QString&)>> labels;
    for (const HangTag& tag : tags) {
        if (tag.count <= 0) continue;
        if (tag.code.isEmpty())
            throw report::ReportError(
                QStringLiteral("商品 %1 %2 %3 还没有条形码，请先生成条码").arg(tag.number, tag.size, tag.colour));
        const QHash<QString, QString> values = {
            {QStringLiteral("品名"), tag.name},   {QStringLiteral("货号"), tag.number},
            {QStringLiteral("尺码"), tag.size},   {QStringLiteral("颜色"), tag.colour},
            {QStringLiteral("销售价"), tag.price.toString()}, {QStringLiteral("条形码"), tag.code},
        };
        const auto label = [values](const QString& name) { return values.value(name); };
        for (int i = 0; i < tag.count; ++i) labels.append(label);
    }
    if (labels.isEmpty()) throw report::ReportError(QStringLiteral("没有要打印的吊牌"));
    return report::prepareLabels(t, labels);
}

QStringList hangTagTemplates()
{
    QStringList names;
    const QDir dir(Paths::programDir());
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("吊牌*.sdr")}, QDir::Files, QDir::Name))
        names << f.completeBaseName();
    return names;
}

QString hangTagTemplateFile(const QString& name) { return Paths::programFile(name + QStringLiteral(".sdr")); }

QStringList systemPrinters()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    const QString def = QPrinterInfo::defaultPrinterName();
    if (!def.isEmpty()) {
        names.removeAll(def);
        names.prepend(def);
    }
    return names;
}

namespace {
enum Column { Number, Name, Size, Colour, Price, Code, Count, Columns };
}  // namespace

TFdiaopai_dayin::TFdiaopai_dayin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFdiaopai_dayin"));
    setWindowTitle(QStringLiteral("打印吊牌"));
    resize(760, 460);
    StringGrid1 = new QTableWidget(0, Columns, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("货号"), QStringLiteral("品名"), QStringLiteral("尺码"),
                                            QStringLiteral("颜色"), QStringLiteral("销售价"), QStringLiteral("条形码"),
                                            QStringLiteral("数量")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(StringGrid1, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("吊牌模板"), ComboBox1);
    form->addRow(QStringLiteral("打印机"), ComboBox2);
    lay->addLayout(form);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    Button1 = report::addButton(this, bar, "Button1", QStringLiteral("预览"));
    Button2 = report::addButton(this, bar, "Button2", QStringLiteral("关闭"));
    lay->addLayout(bar);
    connect(Button1, &QPushButton::clicked, this, &TFdiaopai_dayin::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFdiaopai_dayin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFdiaopai_dayin::FormShow()
{
    sheet_ = {};
    StringGrid1->setRowCount(0);
    StringGrid1->setRowCount(int(units.size()));
    for (int r = 0; r < units.size(); ++r) {
        const HangTag& u = units[r];
        const QString texts[Columns] = {u.number, u.name, u.size, u.colour, u.price.toString(), u.code,
                                        QString::number(u.count)};
        for (int c = 0; c < Columns; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setFlags(c == Count ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                      : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            StringGrid1->setItem(r, c, item);
        }
    }
    StringGrid1->resizeColumnsToContents();

    ComboBox1->clear();
    ComboBox2->clear();
    ui::guarded([this] {
        ComboBox1->addItems(hangTagTemplates());
        const int t = ComboBox1->findText(settings::read(settings::HangTagTemplate));
        ComboBox1->setCurrentIndex(t >= 0 ? t : 0);
        for (const QString& p : systemPrinters()) ComboBox2->addItem(p, p);
        if (ComboBox2->count() == 0) ComboBox2->addItem(QStringLiteral("默认打印机"), QString());
        const int p = ComboBox2->findData(settings::read(settings::HangTagPrinter));
        ComboBox2->setCurrentIndex(p >= 0 ? p : 0);
    }, this);
}

void TFdiaopai_dayin::Button1Click()
{
    // A count still being typed counts.
    StringGrid1->setCurrentIndex({});
    QVector<HangTag> tags = units;
    for (int r = 0; r < tags.size(); ++r) {
        QTableWidgetItem* cell = StringGrid1->item(r, Count);
        const std::optional<int> n = parseTagCount(cell->text());
        if (!n) {
            StringGrid1->setCurrentItem(cell);
            ui::showMessage(QStringLiteral("数量“%1”不正确，请输入 0 到 %2 的整数").arg(cell->text()).arg(MaxTagCount), this);
            return;
        }
        tags[r].count = *n;
    }
    const QString name = ComboBox1->currentText();
    if (name.isEmpty()) {
        ui::showMessage(QStringLiteral("没有吊牌模板（吊牌*.sdr）"), this);
        return;
    }
    const QString printer = ComboBox2->currentData().toString();
    bool ready = false;
    ui::guarded([&] {
        settings::write(settings::HangTagTemplate, name);
        settings::write(settings::HangTagPrinter, printer);
        try {
            sheet_ = prepareHangTags(report::Template::load(hangTagTemplateFile(name)), tags);
            ready = true;
        } catch (const report::ReportError& e) {
            ui::showMessage(e.text, this);
        }
    }, this);
    if (!ready) return;
    report::PreviewDialog preview(sheet_, [this, printer] {
        report::print(sheet_, {report::PrinterTarget::System, printer, 384, QStringLiteral("吊牌")});
    }, this);
    ui::execModal(&preview);
}

}  // namespace sd
