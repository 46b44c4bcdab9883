#include "reportdesigner.h"

#include "reportpreview.h"
#include "ui.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace sd::report {

QString emptyTemplateText()
{
    return QStringLiteral(
        "# 小票模板。尺寸单位为点（1/72 英寸），方括号里的名字在打印时换成小票的数据。\n"
        "page width=164 height=300 margin=4,6,4,6\n"
        "font family=\"Noto Sans CJK SC\" size=8\n"
        "\n"
        "band title height=40\n"
        "\n"
        "band detail height=16\n"
        "\n"
        "band summary height=60\n");
}

DesignerDialog::DesignerDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("小票设计"));
    setObjectName(QStringLiteral("DesignerDialog"));
    auto* top = new QVBoxLayout(this);
    lblFile = new QLabel(this);
    top->addWidget(lblFile);

    auto* split = new QSplitter(this);
    editText = new QPlainTextEdit(split);
    editText->setObjectName(QStringLiteral("editText"));
    editText->setLineWrapMode(QPlainTextEdit::NoWrap);
    editText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* scroll = new QScrollArea(split);
    scroll->setBackgroundRole(QPalette::Dark);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblPreview = new QLabel;
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    scroll->setWidget(lblPreview);
    scroll->setWidgetResizable(false);
    split->addWidget(editText);
    split->addWidget(scroll);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    top->addWidget(split, 1);

    lblError = new QLabel(this);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setStyleSheet(QStringLiteral("color: #b00000"));
    lblError->setWordWrap(true);
    top->addWidget(lblError);

    auto* bar = new QHBoxLayout;
    auto button = [&](const char* name, const QString& caption) { return addButton(this, bar, name, caption); };
    bar->addStretch();
    btnPreview = button("btnPreview", QStringLiteral("打印预览"));
    btnSave = button("btnSave", QStringLiteral("保存"));
    btnClose = button("btnClose", QStringLiteral("关闭"));
    top->addLayout(bar);

    connect(editText, &QPlainTextEdit::textChanged, this, &DesignerDialog::refresh);
    connect(btnSave, &QPushButton::clicked, this, &DesignerDialog::saveClick);
    connect(btnPreview, &QPushButton::clicked, this, &DesignerDialog::previewClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 700);
    setTemplateText(emptyTemplateText());
}

void DesignerDialog::setFile(const QString& file)
{
    file_ = file;
    lblFile->setText(file.isEmpty() ? QStringLiteral("（未保存的模板）") : QStringLiteral("模板文件：") + file);
}

void DesignerDialog::setTemplateText(const QString& text) { editText->setPlainText(text); }
QString DesignerDialog::templateText() const { return editText->toPlainText(); }

void DesignerDialog::openFile(const QString& file)
{
    setFile(file);
    QFile f(file);
    if (!f.exists()) {
        setTemplateText(emptyTemplateText());
        return;
    }
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("无法读取小票模板“%1”：%2").arg(file, f.errorString()));
    setTemplateText(QString::fromUtf8(f.readAll()));
}

void DesignerDialog::setSampleData(Data data)
{
    sample_ = std::move(data);
    refresh();
}

void DesignerDialog::setGrowsWithLines(bool on)
{
    grows_ = on;
    refresh();
}

QString DesignerDialog::errorText() const { return lblError->text(); }

void DesignerDialog::refresh()
{
    try {
        const Template designed = Template::parse(templateText());
        const Template t = grows_ ? designed.grownFor(sample_.lines.size()) : designed;
        prepared_ = prepare(t, sample_);
        lblError->clear();
        // Every page, one below the other.
        const int width = int(prepared_.pageSize.width() * 2);
        QVector<QImage> pages;
        int height = 0;
        for (int i = 0; i < prepared_.pageCount(); ++i) {
            pages << prepared_.image(i, width);
            height += pages.last().height() + (i ? 8 : 0);
        }
        QPixmap all(std::max(1, width), std::max(1, height));
        all.fill(palette().color(QPalette::Dark));
        QPainter painter(&all);
        int y = 0;
        for (const QImage& page : pages) {
            painter.drawImage(0, y, page);
            y += page.height() + 8;
        }
        painter.end();
        lblPreview->setPixmap(all);
        lblPreview->resize(all.size());
    } catch (const ReportError& e) {
        // Keep showing the last good layout while the user types.
        lblError->setText(e.text);
    }
}

void DesignerDialog::saveClick()
{
    ui::guarded(
        [this] {
            if (file_.isEmpty()) throw ReportError(QStringLiteral("没有指定模板文件"));
            Template::parse(templateText());  // refuses to save a broken template
            QSaveFile f(file_);
            if (!f.open(QIODevice::WriteOnly)) throw ReportError(QStringLiteral("无法写入“%1”：%2").arg(file_, f.errorString()));
            f.write(templateText().toUtf8());
            if (!f.commit()) throw ReportError(QStringLiteral("无法写入“%1”：%2").arg(file_, f.errorString()));
        },
        this);
}

void DesignerDialog::previewClick()
{
    if (!lblError->text().isEmpty()) {
        ui::showMessage(lblError->text(), this);
        return;
    }
    const Prepared p = prepared_;
    PreviewDialog dialog(p, printer_ ? std::function<void()>([this, p] { printer_(p); }) : std::function<void()>(), this);
    ui::execModal(&dialog);
}

}  // namespace sd::report
