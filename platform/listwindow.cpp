#include "listwindow.h"

#include "ui.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sd {

namespace {
// Enter must not press a button of these windows: where Enter means 确定 the
// dialog says so for one box.
QPushButton* plainButton(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}
}  // namespace

// ---------------------------------------------------------------- ListPage

ListPage::ListPage(ListSpec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec))
{
    auto* lay = new QHBoxLayout(this);
    grid_ = new DBGrid(this);
    grid_->setObjectName(spec_.gridName);
    grid_->setDataSet(&ds_);
    grid_->setColumns(spec_.columns, spec_.titles);
    grid_->setEditable(spec_.editableGrid);
    connect(&ds_, &DataSet::stateChanged, this, [this] {
        if (!ds_.isEditing()) refused_ = false;
    });
    lay->addWidget(grid_, 1);
    buttons_ = new QVBoxLayout;
    lay->addLayout(buttons_);
    add_ = makeButton(spec_.buttons.add, QStringLiteral("新增"), &ListPage::addClick);
    edit_ = makeButton(spec_.buttons.edit, QStringLiteral("修改"), &ListPage::editClick);
    remove_ = makeButton(spec_.buttons.remove, QStringLiteral("删除"), &ListPage::deleteClick);
    if (!spec_.buttons.exit.isEmpty()) {
        exit_ = plainButton(spec_.buttons.exit, QStringLiteral("退出"), this);
        buttons_->addWidget(exit_);
        connect(exit_, &QPushButton::clicked, this, [this] { window()->close(); });
    }
    buttons_->addStretch();
}

QPushButton* ListPage::makeButton(const QString& name, const QString& caption, void (ListPage::*handler)())
{
    if (name.isEmpty()) return nullptr;
    QPushButton* b = plainButton(name, caption, this);
    buttons_->addWidget(b);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
}

QPushButton* ListPage::addCommandButton(const QString& name, const QString& caption)
{
    QPushButton* b = plainButton(name, caption, this);
    buttons_->insertWidget(buttons_->count() - 1, b);  // above the stretch
    return b;
}

void ListPage::reload()
{
    ui::guarded([&] { ds_.open(spec_.database(), spec_.sql, spec_.table); }, this);
}

bool ListPage::finishEditing()
{
    grid_->commitEditor();
    if (refused_ && ds_.isEditing()) {
        ds_.cancel();
        refused_ = false;
        return true;
    }
    refused_ = !ui::guarded([&] { ds_.checkBrowseMode(); }, this);
    return !refused_;
}

void ListPage::addClick()
{
    ui::guarded(
        [&] {
            grid_->commitEditor();
            ds_.append();
            try {
                for (auto it = spec_.defaults.cbegin(); it != spec_.defaults.cend(); ++it)
                    ds_.setField(it.key(), it.value());
            } catch (...) {
                ds_.cancel();
                throw;
            }
            if (dialog_) ui::execModal(dialog_);
        },
        this);
}

void ListPage::editClick()
{
    ui::guarded(
        [&] {
            grid_->commitEditor();
            if (ds_.isEmpty()) return;
            ds_.checkBrowseMode();
            ds_.edit();
            if (dialog_) ui::execModal(dialog_);
        },
        this);
}

void ListPage::deleteClick()
{
    grid_->commitEditor();
    if (ds_.isEmpty() && !spec_.emptyDeleteMessage.isEmpty()) {
        ui::showMessage(spec_.emptyDeleteMessage, this);
        return;
    }
    const QString caption = spec_.confirmCaption ? spec_.confirmCaption() : ui::applicationTitle();
    if (!ui::confirm(QStringLiteral("确实要删除吗？"), caption, this)) return;
    ui::guarded([&] { ds_.remove(); }, this);
}

// ---------------------------------------------------------------- ListWindow

ListWindow::ListWindow(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    layout_ = new QVBoxLayout(this);
    resize(640, 420);
}

ListPage* ListWindow::addPage(ListSpec spec, const QString& tabTitle)
{
    auto* p = new ListPage(std::move(spec), this);
    if (tabTitle.isEmpty()) {
        layout_->addWidget(p);
    } else {
        if (!tabs_) {
            tabs_ = new QTabWidget(this);
            tabs_->setObjectName(QStringLiteral("PageControl1"));
            layout_->addWidget(tabs_);
        }
        tabs_->addTab(p, tabTitle);
    }
    pages_ << p;
    return p;
}

void ListWindow::FormShow()
{
    for (ListPage* p : std::as_const(pages_)) p->reload();
}

void ListWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void ListWindow::done(int r)
{
    for (ListPage* p : std::as_const(pages_))
        if (!p->finishEditing()) return;
    QDialog::done(r);
}

// ---------------------------------------------------------------- RecordDialog

RecordDialog::RecordDialog(DataSet& ds, const QString& caption, QWidget* parent) : QDialog(parent), ds_(ds)
{
    setWindowTitle(caption);
    auto* lay = new QVBoxLayout(this);
    form_ = new QFormLayout;
    lay->addLayout(form_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    Button1 = plainButton(QStringLiteral("Button1"), QStringLiteral("确定"), this);
    Button2 = plainButton(QStringLiteral("Button2"), QStringLiteral("取消"), this);
    row->addWidget(Button1);
    row->addWidget(Button2);
    lay->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &RecordDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &RecordDialog::Button2Click);
}

void RecordDialog::Button1Click()
{
    ui::guarded(
        [&] {
            if (!checkRecord()) return;
            ds_.post();
            accept();
        },
        this);
}

template <class Control>
Control* RecordDialog::addControl(const QString& label, const QString& name, const QString& field)
{
    auto* c = new Control(this);
    c->setObjectName(name);
    c->bind(&ds_, field);
    form_->addRow(label, c);
    return c;
}

DBEdit* RecordDialog::addEdit(const QString& label, const QString& name, const QString& field)
{
    return addControl<DBEdit>(label, name, field);
}

DBComboBox* RecordDialog::addCombo(const QString& label, const QString& name, const QString& field)
{
    return addControl<DBComboBox>(label, name, field);
}

DBMemo* RecordDialog::addMemo(const QString& label, const QString& name, const QString& field)
{
    return addControl<DBMemo>(label, name, field);
}

QLabel* RecordDialog::addNote(const QString& text)
{
    auto* l = new QLabel(text, this);
    l->setWordWrap(true);
    form_->addRow(l);
    return l;
}

QLabel* RecordDialog::labelOf(QWidget* control) const
{
    return qobject_cast<QLabel*>(form_->labelForField(control));
}

void RecordDialog::confirmOnEnter(DBEdit* box)
{
    connect(box, &QLineEdit::returnPressed, this, &RecordDialog::Button1Click);
}

void RecordDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) ui::guarded([&] { FormShow(); }, this);
}

void RecordDialog::done(int r)
{
    if (ds_.isEditing()) ds_.cancel();
    QDialog::done(r);
}

}  // namespace sd
