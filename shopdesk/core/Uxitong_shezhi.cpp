#include "Uxitong_shezhi.h"

#include "appcontext.h"
#include "settings.h"
#include "tenders.h"
#include "unitcodes.h"
#include <paths.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QVBoxLayout>
#include <escpos.h>
#include <ui.h>

namespace sd {

int correctCopies(const QString& text, int fallback)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!whole.match(text).hasMatch()) return std::clamp(fallback, 1, 100);
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok) return text.trimmed().startsWith(QLatin1Char('-')) ? 1 : 100;  // too many digits
    return int(std::clamp<qlonglong>(n, 1, 100));
}

namespace {

// The copies box: takes digits and a sign while typing and corrects a number
// outside the range to the nearest bound when it loses the focus.
class CopiesBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString& input, int&) const override
    {
        static const QRegularExpression typing(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?\\d*")));
        if (!typing.match(input).hasMatch()) return QValidator::Invalid;
        bool ok = false;
        const int n = input.toInt(&ok);
        return ok && n >= minimum() && n <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
    void fixup(QString& input) const override { input = QString::number(correctCopies(input, value())); }
};

const QString SystemPrinter = QStringLiteral("系统打印机");
const QString EscPos = QStringLiteral("ESC/POS");

}  // namespace

// ---- counter settings ------------------------------------------------------

CounterSettings CounterSettings::load()
{
    CounterSettings s;
    s.receiptTitle = settings::read(settings::ReceiptTitle);
    s.printerKind = settings::read(settings::ReceiptPrinterKind) == EscPos ? EscPos : SystemPrinter;
    s.printer = settings::read(settings::ReceiptPrinter);
    s.paperWidth = settings::read(settings::ReceiptPaperWidth) == QLatin1String("80") ? QStringLiteral("80")
                                                                                        : QStringLiteral("58");
    s.drawerPort = settings::read(settings::DrawerPort);
    s.displayPort = settings::read(settings::DisplayPort);
    s.displayBaud = settings::read(settings::DisplayBaud);
    s.pointsDivisor = settings::read(settings::PointsDivisor);
    s.fractionalPoints = settings::read(settings::FractionalPoints) == QStringLiteral("是");
    s.unitCodePrefix = unitcodes::prefixSetting();
    return s;
}

std::optional<QString> CounterSettings::check() const
{
    if (printerKind == EscPos && printer.trimmed().isEmpty())
        return QStringLiteral("请填写 ESC/POS 小票打印机的设备，例如 /dev/usb/lp0。");
    // A device path is written to at every sale: never one of the shop's files.
    if (printerKind == EscPos)
        if (const QString why = escpos::refusedDevicePath(printer.trimmed()); !why.isEmpty())
            return QStringLiteral("小票打印机：%1。").arg(why);
    if (!drawerPort.trimmed().isEmpty())
        if (const QString why = escpos::refusedDevicePath(drawerPort.trimmed()); !why.isEmpty())
            return QStringLiteral("钱箱接口：%1。").arg(why);
    if (paperWidth != QLatin1String("58") && paperWidth != QLatin1String("80"))
        return QStringLiteral("小票纸宽只能是 58 或 80 毫米。");
    bool ok = false;
    const int baud = displayBaud.trimmed().toInt(&ok);
    if (!ok || baud <= 0) return QStringLiteral("顾客显示屏速率必须是正整数，例如 2400 或 9600。");
    if (!settings::parsePointsDivisor(pointsDivisor))
        return QStringLiteral("积分金额必须是大于 0 的数字（消费多少元积 1 分）。");
    return std::nullopt;
}

void CounterSettings::save() const
{
    settings::write(settings::ReceiptTitle, receiptTitle);
    AppContext.ReceiptTitle = receiptTitle;
    settings::write(settings::ReceiptPrinterKind, printerKind);
    settings::write(settings::ReceiptPrinter, printer.trimmed());
    settings::write(settings::ReceiptPaperWidth, paperWidth);
    settings::write(settings::DrawerPort, drawerPort.trimmed());
    AppContext.DrawerPort = drawerPort.trimmed();
    settings::write(settings::DisplayPort, displayPort.trimmed());
    settings::write(settings::DisplayBaud, displayBaud.trimmed());
    const Money divisor = *settings::parsePointsDivisor(pointsDivisor);
    settings::write(settings::PointsDivisor, divisor.toString());
    AppContext.PointsDivisor = divisor;
    settings::write(settings::FractionalPoints, fractionalPoints ? QStringLiteral("是") : QStringLiteral("否"));
    AppContext.FractionalPoints = fractionalPoints;
    settings::write(settings::UnitCodePrefix, QString::number(unitCodePrefix));
}

report::Data sampleShiftData()
{
    const QMap<QString, QString> vars{
        {QStringLiteral("报表类型"), QStringLiteral("Z 报表（交班）")},
        {QStringLiteral("交班编号"), QStringLiteral("JB20260101180000-1A2B3C4D")},
        {QStringLiteral("工作站"), QStringLiteral("收银台1")},
        {QStringLiteral("操作员"), AppContext.OperatorName.isEmpty() ? QStringLiteral("admin") : AppContext.OperatorName},
        {QStringLiteral("开始时间"), QStringLiteral("2026-01-01 09:00:00")},
        {QStringLiteral("结束时间"), QStringLiteral("2026-01-01 18:00:00")},
        {QStringLiteral("打印时间"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {QStringLiteral("零售笔数"), QStringLiteral("42")}, {QStringLiteral("零售金额"), QStringLiteral("8650")},
        {QStringLiteral("退货笔数"), QStringLiteral("1")}, {QStringLiteral("退货金额"), QStringLiteral("-120")},
        {QStringLiteral("批发笔数"), QStringLiteral("0")}, {QStringLiteral("批发金额"), QStringLiteral("0")},
        {QStringLiteral("批发收款"), QStringLiteral("0")}, {QStringLiteral("充值笔数"), QStringLiteral("2")},
        {QStringLiteral("充值金额"), QStringLiteral("1000")}, {QStringLiteral("备用金"), QStringLiteral("500")},
        {QStringLiteral("存入"), QStringLiteral("0")}, {QStringLiteral("取出"), QStringLiteral("50")},
        {QStringLiteral("应有现金"), QStringLiteral("3230")}, {QStringLiteral("实点现金"), QStringLiteral("3228")},
        {QStringLiteral("差额"), QStringLiteral("-2")}, {QStringLiteral("长短款"), QStringLiteral("短款")},
    };
    report::Data d;
    d.variable = [vars](const QString& name) { return vars.value(name); };
    d.lines.columns = {QStringLiteral("项目"), QStringLiteral("方式"), QStringLiteral("笔数"), QStringLiteral("金额")};
    d.lines.rows = {{QStringLiteral("零售"), QStringLiteral("现金"), QStringLiteral("12"), QStringLiteral("2280")},
                    {QStringLiteral("零售"), QStringLiteral("微信"), QStringLiteral("20"), QStringLiteral("4210")},
                    {QStringLiteral("零售"), QStringLiteral("支付宝"), QStringLiteral("10"), QStringLiteral("2160")},
                    {QStringLiteral("充值"), QStringLiteral("现金"), QStringLiteral("1"), QStringLiteral("500")}};
    return d;
}

report::Data sampleReceiptData()
{
    const QMap<QString, QString> vars{
        {QStringLiteral("小票标题"), AppContext.ReceiptTitle.isEmpty() ? AppContext.CompanyShortName : AppContext.ReceiptTitle},
        {QStringLiteral("操作员"), AppContext.OperatorName.isEmpty() ? QStringLiteral("admin") : AppContext.OperatorName},
        {QStringLiteral("合计金额"), QStringLiteral("218")},
        {QStringLiteral("付款"), QStringLiteral("300")},
        {QStringLiteral("找零"), QStringLiteral("82")},
        {QStringLiteral("代金卷支付"), QStringLiteral("0")},
        {QStringLiteral("储值卡支付"), QStringLiteral("0")},
        {QStringLiteral("信用卡支付"), QStringLiteral("0")},
        {QStringLiteral("时间"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {QStringLiteral("小票编号"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001")},
        {QStringLiteral("单号名称"), QStringLiteral("单号")},
        {QStringLiteral("单号"), QStringLiteral("LS") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001")},
        {QStringLiteral("单号条码"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001")},
        {QStringLiteral("合计数量"), QStringLiteral("3")},
        {QStringLiteral("会员卡号"), QStringLiteral("A0012")},
        {QStringLiteral("会员姓名"), QStringLiteral("[王小丽]")},
        {QStringLiteral("本次积分"), QStringLiteral("218")},
        {QStringLiteral("累计积分"), QStringLiteral("1468")},
        // a return or exchange at the till
        {QStringLiteral("原销售单号"), QStringLiteral("LS") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001")},
        {QStringLiteral("退款"), QStringLiteral("现金:59")},
    };
    report::Data d;
    d.variable = [vars](const QString& name) { return vars.value(name); };
    d.lines.columns = {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("单价"),
                       QStringLiteral("销售价"),   QStringLiteral("数量"),     QStringLiteral("折扣率"),
                       QStringLiteral("金额合计"), QStringLiteral("商品类别"), QStringLiteral("尺码"),
                       QStringLiteral("颜色")};
    d.lines.rows = {
        {12, QStringLiteral("纯棉圆领T恤"), 59.0, 59.0, 2.0, 100.0, 118.0, QStringLiteral("T恤"), QStringLiteral("L"),
         QStringLiteral("白色")},
        {27, QStringLiteral("修身牛仔裤"), 125.0, 100.0, 1.0, 80.0, 100.0, QStringLiteral("裤装"), QStringLiteral("30"),
         QStringLiteral("深蓝")},
    };
    return d;
}

// ---- the dialog ------------------------------------------------------------

TFxitong_shezhi::TFxitong_shezhi(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("系统设置"));
    setObjectName(QStringLiteral("TFxitong_shezhi"));
    auto* top = new QVBoxLayout(this);

    auto* styles = new QGroupBox(QStringLiteral("多种自定义小票选择和欣赏"), this);
    auto* sg = new QGridLayout(styles);
    auto* group = new QButtonGroup(this);
    const QStringList captions = settings::receiptStyles();
    for (int i = 0; i < 6; ++i) {
        rb_[i] = new QRadioButton(captions[i], styles);
        rb_[i]->setObjectName(QStringLiteral("rbys%1").arg(i + 1));
        group->addButton(rb_[i]);
        sg->addWidget(rb_[i], i / 4, i % 4);
    }
    rbys1 = rb_[0], rbys2 = rb_[1], rbys3 = rb_[2], rbys4 = rb_[3], rbys5 = rb_[4], rbys6 = rb_[5];
    Button44 = new QPushButton(QStringLiteral("【预览和自定义默认小票】"), styles);
    Button44->setObjectName(QStringLiteral("Button44"));
    sg->addWidget(Button44, 2, 0, 1, 4);
    top->addWidget(styles);

    auto* copies = new QGroupBox(QStringLiteral("小票打印份数"), this);
    auto* cl = new QHBoxLayout(copies);
    SpinEdit1 = new CopiesBox(copies);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(1, 100);
    SpinEdit1->setSingleStep(1);
    SpinEdit1->setValue(1);
    SpinEdit1->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    cl->addWidget(SpinEdit1);
    cl->addWidget(new QLabel(QStringLiteral("份"), copies));
    cl->addStretch();
    top->addWidget(copies);

    auto* devices = new QGroupBox(QStringLiteral("小票、钱箱、顾客显示屏和积分"), this);
    auto* form = new QFormLayout(devices);
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    editReceiptTitle = named(new QLineEdit(devices), "editReceiptTitle");
    form->addRow(QStringLiteral("小票标题"), editReceiptTitle);
    cbPrinterKind = named(new QComboBox(devices), "cbPrinterKind");
    cbPrinterKind->addItems({SystemPrinter, EscPos});
    cbPrinter = named(new QComboBox(devices), "cbPrinter");
    cbPrinter->setEditable(true);
    cbPrinter->setMinimumContentsLength(24);
    cbPaperWidth = named(new QComboBox(devices), "cbPaperWidth");
    cbPaperWidth->addItems({QStringLiteral("58"), QStringLiteral("80")});
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(cbPrinterKind);
    printerRow->addWidget(cbPrinter, 1);
    printerRow->addWidget(new QLabel(QStringLiteral("纸宽"), devices));
    printerRow->addWidget(cbPaperWidth);
    printerRow->addWidget(new QLabel(QStringLiteral("毫米"), devices));
    form->addRow(QStringLiteral("小票打印机"), printerRow);
    editDrawerPort = named(new QLineEdit(devices), "editDrawerPort");
    editDrawerPort->setPlaceholderText(QStringLiteral("空 = 没有钱箱；例如 /dev/usb/lp0"));
    form->addRow(QStringLiteral("钱箱接口"), editDrawerPort);
    cbDisplayPort = named(new QComboBox(devices), "cbDisplayPort");
    cbDisplayPort->setEditable(true);
    cbDisplayBaud = named(new QComboBox(devices), "cbDisplayBaud");
    cbDisplayBaud->setEditable(true);
    cbDisplayBaud->addItems({QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200")});
    auto* displayRow = new QHBoxLayout;
    displayRow->addWidget(cbDisplayPort, 1);
    displayRow->addWidget(new QLabel(QStringLiteral("速率"), devices));
    displayRow->addWidget(cbDisplayBaud);
    form->addRow(QStringLiteral("顾客显示屏接口"), displayRow);
    editPointsDivisor = named(new QLineEdit(devices), "editPointsDivisor");
    chkFractionalPoints = named(new QCheckBox(QStringLiteral("积分保留小数"), devices), "chkFractionalPoints");
    auto* pointsRow = new QHBoxLayout;
    pointsRow->addWidget(new QLabel(QStringLiteral("每消费"), devices));
    pointsRow->addWidget(editPointsDivisor);
    pointsRow->addWidget(new QLabel(QStringLiteral("元积 1 分"), devices));
    pointsRow->addWidget(chkFractionalPoints);
    pointsRow->addStretch();
    form->addRow(QStringLiteral("积分金额"), pointsRow);
    cbUnitCodePrefix = named(new QComboBox(devices), "cbUnitCodePrefix");
    for (int p = 20; p <= 29; ++p) cbUnitCodePrefix->addItem(QString::number(p));
    auto* prefixRow = new QHBoxLayout;
    prefixRow->addWidget(cbUnitCodePrefix);
    prefixRow->addWidget(new QLabel(QStringLiteral("生成的尺码颜色条形码以此开头"), devices));
    prefixRow->addStretch();
    form->addRow(QStringLiteral("条码前缀"), prefixRow);
    top->addWidget(devices);

    auto* mobile = new QGroupBox(QStringLiteral("移动支付方式（勾选的在收款时提供）"), this);
    auto* mg = new QGridLayout(mobile);
    for (int i = 0; i < tenders::MobileSlots; ++i) {
        auto* c = new QCheckBox(QStringLiteral("启用"), mobile);
        c->setObjectName(QStringLiteral("chkYidong%1").arg(i + 1));
        auto* e = new QLineEdit(mobile);
        e->setObjectName(QStringLiteral("editYidong%1").arg(i + 1));
        e->setAccessibleName(QStringLiteral("移动支付%1名称").arg(i + 1));
        e->setMaxLength(20);
        if (i == tenders::MobileSlots - 1) e->setPlaceholderText(QStringLiteral("本店自定义"));
        mg->addWidget(c, i / 2, (i % 2) * 2);
        mg->addWidget(e, i / 2, (i % 2) * 2 + 1);
        chkYidong.append(c);
        editYidong.append(e);
    }
    ButtonJiaoban = new QPushButton(QStringLiteral("设计交班报表"), mobile);
    ButtonJiaoban->setObjectName(QStringLiteral("ButtonJiaoban"));
    ButtonJiaoban->setAutoDefault(false);
    mg->addWidget(ButtonJiaoban, 2, 0, 1, 4);
    top->addWidget(mobile);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    top->addLayout(buttons);

    designer_ = new report::DesignerDialog(this);
    designer_->setGrowsWithLines(true);
    designer_->setSampleData(sampleReceiptData());
    designer_->setPrinter([](const report::Prepared& p) { report::print(p, settings::receiptPrinter()); });

    connect(Button44, &QPushButton::clicked, this, &TFxitong_shezhi::Button44Click);
    connect(ButtonJiaoban, &QPushButton::clicked, this, &TFxitong_shezhi::ButtonJiaobanClick);
    connect(Button1, &QPushButton::clicked, this, &TFxitong_shezhi::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFxitong_shezhi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFxitong_shezhi::fillPrinters()
{
    cbPrinter->clear();
    if (cbPrinterKind->currentText() == EscPos) {
        cbPrinter->addItems({QStringLiteral("/dev/usb/lp0"), QStringLiteral("/dev/usb/lp1"), QStringLiteral("/dev/ttyUSB0")});
    } else {
        cbPrinter->addItem(QString());  // the default printer
        cbPrinter->addItems(QPrinterInfo::availablePrinterNames());
    }
}

void TFxitong_shezhi::FormShow()
{
    for (QRadioButton* rb : rb_)
        if (rb->text() == AppContext.ReceiptStyle) rb->setChecked(true);
    SpinEdit1->setValue(correctCopies(AppContext.PrintCopies, 1));

    ui::guarded(
        [this] {
            const CounterSettings s = CounterSettings::load();
            editReceiptTitle->setText(s.receiptTitle);
            cbPrinterKind->setCurrentText(s.printerKind);
            fillPrinters();
            cbPrinter->setCurrentText(s.printer);
            cbPaperWidth->setCurrentText(s.paperWidth);
            editDrawerPort->setText(s.drawerPort);
            cbDisplayPort->clear();
            cbDisplayPort->addItem(QString());
            for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) cbDisplayPort->addItem(p.systemLocation());
            cbDisplayPort->setCurrentText(s.displayPort);
            cbDisplayBaud->setCurrentText(s.displayBaud);
            editPointsDivisor->setText(s.pointsDivisor);
            chkFractionalPoints->setChecked(s.fractionalPoints);
            cbUnitCodePrefix->setCurrentText(QString::number(s.unitCodePrefix));
            const QVector<tenders::MobileSlot> slotList = tenders::mobileSlots();
            for (int i = 0; i < slotList.size() && i < chkYidong.size(); ++i) {
                chkYidong[i]->setChecked(slotList[i].offered);
                editYidong[i]->setText(slotList[i].name);
            }
        },
        this);
    connect(cbPrinterKind, &QComboBox::currentTextChanged, this, &TFxitong_shezhi::fillPrinters, Qt::UniqueConnection);
}

QRadioButton* TFxitong_shezhi::checkedStyle() const
{
    for (QRadioButton* rb : rb_)
        if (rb->isChecked()) return rb;
    return nullptr;
}

void TFxitong_shezhi::Button44Click()
{
    ui::guarded(
        [this] {
            if (QRadioButton* rb = checkedStyle()) designer_->openFile(settings::receiptTemplateFile(rb->text()));
            designer_->setSampleData(sampleReceiptData());
            ui::execModal(designer_);
        },
        this);
}

void TFxitong_shezhi::ButtonJiaobanClick()
{
    ui::guarded(
        [this] {
            designer_->openFile(Paths::programFile(QStringLiteral("交班报表.sdr")));
            designer_->setSampleData(sampleShiftData());
            ui::execModal(designer_);
        },
        this);
}

void TFxitong_shezhi::Button1Click()
{
    ui::guarded(
        [this] {
            QVector<tenders::MobileSlot> slotList;
            for (int i = 0; i < chkYidong.size(); ++i) slotList.append({editYidong[i]->text().trimmed(), chkYidong[i]->isChecked()});
            if (const QString problem = tenders::checkMobileSlots(slotList); !problem.isEmpty()) {
                ui::showMessage(problem, this);
                return;
            }
            CounterSettings s;
            s.receiptTitle = editReceiptTitle->text();
            s.printerKind = cbPrinterKind->currentText();
            s.printer = cbPrinter->currentText();
            s.paperWidth = cbPaperWidth->currentText();
            s.drawerPort = editDrawerPort->text();
            s.displayPort = cbDisplayPort->currentText();
            s.displayBaud = cbDisplayBaud->currentText();
            s.pointsDivisor = editPointsDivisor->text();
            s.fractionalPoints = chkFractionalPoints->isChecked();
            s.unitCodePrefix = cbUnitCodePrefix->currentText().toInt();
            if (const auto problem = s.check()) {
                ui::showMessage(*problem, this);
                return;
            }
            // The box may still hold a number being typed.
            SpinEdit1->setValue(correctCopies(SpinEdit1->text(), SpinEdit1->value()));
            if (QRadioButton* rb = checkedStyle()) AppContext.ReceiptStyle = rb->text();
            settings::write(settings::ReceiptStyle, AppContext.ReceiptStyle);
            const QString copies = QString::number(SpinEdit1->value());
            settings::write(settings::PrintCopies, copies);
            AppContext.PrintCopies = copies;
            s.save();
            tenders::saveMobileSlots(slotList);
            accept();
        },
        this);
}

}  // namespace sd
