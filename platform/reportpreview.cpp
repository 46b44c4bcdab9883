#include "reportpreview.h"

#include "ui.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sd::report {

QPushButton* addButton(QWidget* parent, QBoxLayout* bar, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

namespace {
// Screen pixels per point at zoom 1.
constexpr double ScreenScale = 96.0 / 72.0;
}  // namespace

PreviewDialog::PreviewDialog(Prepared report, std::function<void()> printer, QWidget* parent)
    : QDialog(parent), report_(std::move(report)), printer_(std::move(printer))
{
    setWindowTitle(QStringLiteral("打印预览"));
    setObjectName(QStringLiteral("PreviewDialog"));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [&](const char* name, const QString& caption) { return addButton(this, bar, name, caption); };
    btnZoomIn = button("btnZoomIn", QStringLiteral("放大"));
    btnZoomOut = button("btnZoomOut", QStringLiteral("缩小"));
    btnFitWidth = button("btnFitWidth", QStringLiteral("适合宽度"));
    lblZoom = new QLabel(this);
    bar->addWidget(lblZoom);
    bar->addStretch();
    btnPrint = button("btnPrint", QStringLiteral("打印"));
    btnSave = button("btnSave", QStringLiteral("保存为PDF"));
    btnClose = button("btnClose", QStringLiteral("关闭"));
    top->addLayout(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setBackgroundRole(QPalette::Dark);
    pagesHost_ = new QWidget;
    pagesLayout_ = new QVBoxLayout(pagesHost_);
    pagesLayout_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    pagesLayout_->setSpacing(12);
    scroll_->setWidget(pagesHost_);
    top->addWidget(scroll_, 1);

    connect(btnZoomIn, &QPushButton::clicked, this, [this] { setZoom(zoom_ * 1.25); });
    connect(btnZoomOut, &QPushButton::clicked, this, [this] { setZoom(zoom_ / 1.25); });
    connect(btnFitWidth, &QPushButton::clicked, this, [this] {
        if (report_.pageSize.width() > 0)
            setZoom((scroll_->viewport()->width() - 40) / (report_.pageSize.width() * ScreenScale));
    });
    connect(btnPrint, &QPushButton::clicked, this, &PreviewDialog::printClick);
    connect(btnSave, &QPushButton::clicked, this, &PreviewDialog::saveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 720);
    render();
}

void PreviewDialog::setZoom(double zoom)
{
    zoom_ = std::clamp(zoom, 0.25, 8.0);
    render();
}

void PreviewDialog::render()
{
    while (QLayoutItem* item = pagesLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const int widthPx = int(report_.pageSize.width() * ScreenScale * zoom_);
    for (int i = 0; i < report_.pageCount(); ++i) {
        auto* page = new QLabel(pagesHost_);
        page->setObjectName(QStringLiteral("page%1").arg(i + 1));
        page->setPixmap(QPixmap::fromImage(report_.image(i, widthPx)));
        page->setFrameShape(QFrame::Box);
        pagesLayout_->addWidget(page);
    }
    lblZoom->setText(QStringLiteral("%1%").arg(qRound(zoom_ * 100)));
}

void PreviewDialog::printClick()
{
    if (!printer_) return;
    if (ui::guarded([this] { printer_(); }, this)) ++printed_;
}

void PreviewDialog::saveClick()
{
    QFileDialog dialog(this, QStringLiteral("保存为PDF"), QString(), QStringLiteral("PDF 文件 (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (ui::execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString file = dialog.selectedFiles().first();
    ui::guarded([&] { writePdf(report_, file); }, this);
}

}  // namespace sd::report
