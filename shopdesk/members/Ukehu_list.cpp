#include "Ukehu_list.h"

#include "Uchongzhi_jilu.h"
#include "Ujifen_duihuan.h"
#include "Ukehu_add.h"
#include "Uzhanghu_chongzhi.h"
#include "memberservice.h"
#include "memberwidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Udm.h>
#include <appcontext.h>
#include <schema.h>
#include <algorithm>
#include <winregistry.h>
#include <xlsx.h>
#include <xlsxreader.h>
#include <ui.h>
#include <uiprogress.h>

namespace sd {

using members::named;

const QString Tkehu_list::PickRedemption = QStringLiteral("积分兑换");
const QString Tkehu_list::PickRecords = QStringLiteral("帐户充值查询");

namespace {

Db& mainDb() { return DM->ADOConnection1(); }

const QStringList GridFields = {
    QStringLiteral("客户类型"), QStringLiteral("客户地区"), QStringLiteral("信用等级"), QStringLiteral("黑名单"),
    QStringLiteral("客户姓名"), QStringLiteral("手工编码"), QStringLiteral("联系地址"), QStringLiteral("联系电话"),
    QStringLiteral("QQ"),       QStringLiteral("积分"),     QStringLiteral("帐户余额"), QStringLiteral("客户单位"),
    QStringLiteral("客户备注"), QStringLiteral("购物次数"), QStringLiteral("购物金额"), QStringLiteral("身份证号"),
    QStringLiteral("生日")};
const QStringList Unsortable = {QStringLiteral("黑名单"), QStringLiteral("QQ"), QStringLiteral("帐户余额")};

// The rows of a longer import get a progress dialog.
constexpr int ProgressFrom = 50;
// Files from this many bytes to go through show their reading with 取消.
constexpr qint64 ReadProgressFrom = qint64(2) << 20;

// A value as a sheet cell shows it: text; an empty field leaves the cell empty.
QVariant cellText(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime t = v.toDateTime();
        return t.time() == QTime(0, 0) ? t.date().toString(Qt::ISODate)
                                       : t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return v.toString();
}

}  // namespace

Tkehu_list::Tkehu_list(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tkehu_list"));
    setWindowTitle(QStringLiteral("零售会员资料"));
    setWindowState(Qt::WindowMaximized);
    auto* lay = new QVBoxLayout(this);

    // Search conditions and commands.
    auto* top = new QGridLayout;
    lay->addLayout(top);
    CheckBox1 = named(new QCheckBox(QStringLiteral("区域"), this), "CheckBox1");
    DBLookupComboBox1 = named(new QComboBox(this), "DBLookupComboBox1");
    CheckBox2 = named(new QCheckBox(QStringLiteral("电话号码"), this), "CheckBox2");
    Edit1 = named(new QLineEdit(this), "Edit1");
    CheckBox3 = named(new QCheckBox(QStringLiteral("QQ号"), this), "CheckBox3");
    Edit2 = named(new QLineEdit(this), "Edit2");
    CheckBox5 = named(new QCheckBox(QStringLiteral("姓名"), this), "CheckBox5");
    Edit3 = named(new QLineEdit(this), "Edit3");
    CheckBox4 = named(new QCheckBox(QStringLiteral("今天生日"), this), "CheckBox4");
    top->addWidget(CheckBox1, 0, 0);
    top->addWidget(DBLookupComboBox1, 0, 1);
    top->addWidget(CheckBox2, 0, 2);
    top->addWidget(Edit1, 0, 3);
    top->addWidget(CheckBox3, 0, 4);
    top->addWidget(Edit2, 0, 5);
    top->addWidget(CheckBox5, 0, 6);
    top->addWidget(Edit3, 0, 7);
    top->addWidget(CheckBox4, 0, 8);
    const auto button = [this](const QString& caption, const char* name) { return members::button(caption, name, this); };
    Button5 = button(QStringLiteral("查询"), "Button5");
    Button8 = button(QStringLiteral("账户充值"), "Button8");
    Button10 = button(QStringLiteral("积分取整"), "Button10");
    Button1 = button(QStringLiteral("新建"), "Button1");
    Button4 = button(QStringLiteral("删除"), "Button4");
    Button2 = button(QStringLiteral("修改"), "Button2");
    Button6 = button(QStringLiteral("excel文件成批导入"), "Button6");
    Button9 = button(QStringLiteral("导出至excel文件"), "Button9");
    Button7 = button(QStringLiteral("导出的单据编号不能正常显示？？"), "Button7");
    Button3 = button(QStringLiteral("退出"), "Button3");
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {Button5, Button8, Button10, Button1, Button4, Button2, Button6, Button9, Button7, Button3})
        row->addWidget(b);
    row->addStretch();
    top->addLayout(row, 1, 0, 1, 9);

    auto* body = new QHBoxLayout;
    lay->addLayout(body, 1);
    auto* treeBox = new QGroupBox(QStringLiteral("区域树状图"), this);
    auto* treeLay = new QVBoxLayout(treeBox);
    TreeView1 = named(new QTreeWidget(treeBox), "TreeView1");
    TreeView1->setHeaderHidden(true);
    treeLay->addWidget(TreeView1);
    body->addWidget(treeBox);
    DBGridEh1 = named(new DBGrid(this), "DBGridEh1");
    DBGridEh1->setDataSet(&ADOQuery1);
    QStringList titles = GridFields;
    titles[GridFields.indexOf(QStringLiteral("手工编码"))] = QStringLiteral("会员卡号");
    titles[GridFields.indexOf(QStringLiteral("QQ"))] = QStringLiteral("QQ号码");
    titles[GridFields.indexOf(QStringLiteral("积分"))] = QStringLiteral("可用积分");
    DBGridEh1->setColumns(GridFields, titles);
    DBGridEh1->setEditable(true);
    // A double-click picks or opens the editor; typing edits the cell.
    DBGridEh1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DBGridEh1->horizontalHeader()->setSectionsClickable(true);
    DBGridEh1->horizontalHeader()->setSortIndicatorShown(true);
    DBGridEh1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    body->addWidget(DBGridEh1, 1);

    Fkehu_add = new Tkehu_add(ADOQuery1, this);

    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { TreeView1Click(n); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { DBGridEh1DblClick(); });
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { DBGridEh1TitleBtnClick(c); });
    connect(&ADOQuery1, &DataSet::rowRemoved, this, [this] { applyView(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] {
        ui::showMessage(QStringLiteral("请把单据编号此列的单元格格式的数字类型下的分类类型选择为特殊即可！！"), this);
    });
    connect(Button3, &QPushButton::clicked, this, &QWidget::close);
}

void Tkehu_list::setPickMode(const QString& mode, QDialog* requester)
{
    mode_ = mode;
    requester_ = requester;
}

void Tkehu_list::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void Tkehu_list::done(int r)
{
    DBGridEh1->commitEditor();
    if (!ui::guarded([&] { ADOQuery1.checkBrowseMode(); }, this)) return;
    mode_.clear();  // a pick lasts for one opening
    requester_.clear();
    QDialog::done(r);
}

void Tkehu_list::FormShow()
{
    ui::guarded([&] {
        members::fillEmptyBalances(mainDb());
        load(std::nullopt);

        const QString region = DBLookupComboBox1->currentText();
        const DataTable regions = selectAll(mainDb(), QStringLiteral("select * from 区域"));
        DBLookupComboBox1->clear();
        for (int i = 0; i < regions.size(); ++i) DBLookupComboBox1->addItem(regions.value(i, QStringLiteral("区域")).toString());
        DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findText(region));

        TreeView1->clear();
        auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("全部区域")});
        root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        const DataTable tree = selectAll(mainDb(), QStringLiteral("select 区域 from 区域 order by 区域"));
        for (int i = 0; i < tree.size(); ++i) {
            auto* n = new QTreeWidgetItem(root, {tree.value(i, QStringLiteral("区域")).toString()});
            n->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        }
        root->setExpanded(true);
    }, this);
}

// Loads the members again and shows those a query found, in its order (all
// of them, as the database returns them, without a query).
void Tkehu_list::load(const std::optional<QVector<qint64>>& ids)
{
    DBGridEh1->commitEditor();
    ADOQuery1.checkBrowseMode();
    ADOQuery1.open(mainDb(), QStringLiteral("select * from 零售会员"), schema::tableInfo(QStringLiteral("零售会员")));
    loaded_.clear();
    QVector<qint64> all;
    for (int r = 0; r < ADOQuery1.rowCount(); ++r) {
        all << ADOQuery1.value(r, QStringLiteral("id")).toLongLong();
        loaded_.insert(all.last());
    }
    shownIds_ = ids ? *ids : all;
    sortColumn_ = -1;
    DBGridEh1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    applyView();
}

// The grid shows the data set's rows that the last query found, in its order
// or sorted by the chosen title; rows added since stay at the end.
void Tkehu_list::applyView()
{
    const int count = ADOQuery1.rowCount();
    QHash<qint64, int> rowOf;
    QVector<int> added;
    for (int r = 0; r < count; ++r) {
        const QVariant id = ADOQuery1.value(r, QStringLiteral("id"));
        if (id.isNull()) added << r;
        else rowOf.insert(id.toLongLong(), r);
    }
    QVector<int> rows;
    for (qint64 id : std::as_const(shownIds_))
        if (rowOf.contains(id)) rows << rowOf.take(id);
    if (sortColumn_ >= 0) {
        // Keys read once per row: empty first, numbers by value, the rest by text.
        const QString field = DBGridEh1->dataModel()->fieldAt(sortColumn_);
        const bool number = ADOQuery1.isNumberField(field);
        struct Key {
            bool null = true;
            Money value;
            QString text;
        };
        QVector<Key> keys(count);
        for (int r : std::as_const(rows)) {
            const QVariant v = cellText(ADOQuery1.value(r, field));
            if (v.isNull()) continue;
            keys[r].null = false;
            if (number) keys[r].value = Money::fromVariant(v);
            else keys[r].text = v.toString();
        }
        const auto less = [&](int a, int b) {
            const Key &ka = keys[a], &kb = keys[b];
            if (ka.null || kb.null) return ka.null && !kb.null;
            return number ? ka.value < kb.value : ka.text < kb.text;
        };
        if (sortOrder_ == Qt::AscendingOrder) std::stable_sort(rows.begin(), rows.end(), less);
        else std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return less(b, a); });
    }
    // Members saved since the query ran (new ones) stay at the end.
    for (auto it = rowOf.cbegin(); it != rowOf.cend(); ++it)
        if (!loaded_.contains(it.key())) added << it.value();
    std::sort(added.begin(), added.end());
    rows += added;

    // The grid is laid out once afterwards, not after every row moved.
    QHeaderView* h = DBGridEh1->verticalHeader();
    QVector<bool> shown(count, false);
    {
        const QSignalBlocker quiet(h);
        for (int i = 0; i < rows.size(); ++i) {
            h->moveSection(h->visualIndex(rows[i]), i);
            shown[rows[i]] = true;
        }
        for (int r = 0; r < count; ++r) h->setSectionHidden(r, !shown[r]);
    }
    DBGridEh1->doItemsLayout();
    DBGridEh1->viewport()->update();
    if (!rows.isEmpty() && (ADOQuery1.currentRow() < 0 || !shown.value(ADOQuery1.currentRow())))
        ui::guarded([&] { ADOQuery1.moveTo(rows.first()); }, this);
}

QVector<int> Tkehu_list::shownRows() const
{
    QVector<int> out;
    const QHeaderView* h = DBGridEh1->verticalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int r = h->logicalIndex(v);
        if (!DBGridEh1->isRowHidden(r)) out << r;
    }
    return out;
}

int Tkehu_list::currentMember() const
{
    const int r = ADOQuery1.currentRow();
    return r >= 0 && !DBGridEh1->isRowHidden(r) ? r : -1;
}

void Tkehu_list::TreeView1Click(QTreeWidgetItem* node)
{
    if (!node) return;
    std::optional<QString> region;
    if (node->parent()) region = node->text(0);
    ui::guarded([&] { load(members::regionIds(mainDb(), region)); }, this);
}

void Tkehu_list::Button5Click()
{
    members::MemberFilter f;
    if (CheckBox1->isChecked()) f.region = DBLookupComboBox1->currentText();
    if (CheckBox2->isChecked()) f.phone = Edit1->text();
    if (CheckBox3->isChecked()) f.qq = Edit2->text();
    if (CheckBox4->isChecked()) f.birthday = QDate::currentDate();
    if (CheckBox5->isChecked()) f.name = Edit3->text();
    ui::guarded([&] { load(members::searchIds(mainDb(), f)); }, this);
}

void Tkehu_list::Button1Click()
{
    ui::guarded([&] {
        DBGridEh1->commitEditor();
        ADOQuery1.append();
        ADOQuery1.setField(QStringLiteral("帐户余额"), 0);
        Fkehu_add->newMode = true;
        ui::execModal(Fkehu_add);
    }, this);
}

void Tkehu_list::Button2Click()
{
    if (currentMember() < 0) {
        ui::showMessage(QStringLiteral("请先选择零售会员"), this);
        return;
    }
    ui::guarded([&] {
        DBGridEh1->commitEditor();
        ADOQuery1.checkBrowseMode();
        ADOQuery1.edit();
        Fkehu_add->newMode = false;
        ui::execModal(Fkehu_add);
    }, this);
}

void Tkehu_list::Button4Click()
{
    if (!ui::confirm(QStringLiteral("确实要删除吗？"), AppContext.ProgramTitle, this)) return;
    if (currentMember() < 0) return;
    ui::guarded([&] { ADOQuery1.remove(); }, this);
}

void Tkehu_list::Button8Click()
{
    const int r = currentMember();
    if (r < 0) {
        ui::showMessage(QStringLiteral("请先选择零售会员"), this);
        return;
    }
    auto* w = qobject_cast<TFzhanghu_chongzhi*>(windows::instance(QStringLiteral("TFzhanghu_chongzhi"), this));
    if (!w) return;
    const auto text = [&](const char* field) { return ADOQuery1.value(r, QString::fromUtf8(field)).toString(); };
    w->Edit1->setText(text("客户类型"));
    w->Edit2->setText(text("客户地区"));
    w->Edit3->setText(text("客户姓名"));
    w->Edit4->setText(text("联系电话"));
    w->Edit5->setText(text("联系地址"));
    w->Edit6->setText(text("帐户余额").isEmpty() ? QStringLiteral("0") : text("帐户余额"));
    w->Edit9->setText(text("手工编码"));
    w->Edit8->setText(text("id"));
    w->mode = QStringLiteral("帐户充值");
    ui::execModal(w);
    Button5Click();
}

void Tkehu_list::Button10Click()
{
    if (ui::guarded([&] { members::roundPoints(mainDb()); }, this)) Button5Click();
}

void Tkehu_list::DBGridEh1DblClick()
{
    const int r = currentMember();
    if (r < 0) return;
    if (mode_.isEmpty()) {
        Button2Click();
        return;
    }
    const auto text = [&](const char* field) { return ADOQuery1.value(r, QString::fromUtf8(field)).toString(); };
    if (mode_ == PickRedemption) {
        if (auto* w = qobject_cast<TFjifen_duihuan*>(requester_.data())) {
            w->showMember([&](const QString& f) { return ADOQuery1.value(r, f); });
            w->raise();
            w->activateWindow();
        }
    } else if (mode_ == PickRecords) {
        if (auto* w = qobject_cast<TFchongzhi_jilu*>(requester_.data())) {
            w->Edit1->setText(text("客户姓名"));
            w->Label3->setText(text("id"));
        }
    }
    accept();
}

void Tkehu_list::DBGridEh1TitleBtnClick(int column) { SortDBGridEh(column); }

void Tkehu_list::SortDBGridEh(int column)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui::guarded([&] {
        if (!ADOQuery1.isOpen()) return;
        const QString field = DBGridEh1->dataModel()->fieldAt(column);
        if (field.isEmpty() || ADOQuery1.fieldIndex(field) < 0 || field.contains(QLatin1Char(';'))) return;
        if (Unsortable.contains(field)) return;
        DBGridEh1->commitEditor();
        ADOQuery1.checkBrowseMode();
        if (sortColumn_ != column) {
            sortColumn_ = column;
            sortOrder_ = Qt::AscendingOrder;
        } else if (sortOrder_ == Qt::AscendingOrder) {
            sortOrder_ = Qt::DescendingOrder;
        } else {
            sortColumn_ = -1;
        }
        DBGridEh1->horizontalHeader()->setSortIndicator(sortColumn_, sortOrder_);
        applyView();
    }, this);
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- spreadsheets

void Tkehu_list::exportTo(const QString& path) const
{
    const QStringList headings = ADOQuery1.fields().mid(1);
    QList<QList<QVariant>> rows;
    for (int r : shownRows()) {
        QList<QVariant> cells;
        for (const QString& f : headings) cells << cellText(ADOQuery1.value(r, f));
        rows << cells;
    }
    xlsx::writeSheet(path, headings, rows, QStringLiteral("零售会员"));
}

void Tkehu_list::Button9Click()
{
    const QString path = ui::saveFileName(this, QStringLiteral("导出至excel文件"), QStringLiteral("零售会员.xlsx"),
                                          QStringLiteral("Excel 文件 (*.xlsx)"));
    if (path.isEmpty()) return;
    ui::guarded([&] {
        DBGridEh1->commitEditor();
        ADOQuery1.checkBrowseMode();
        exportTo(path);
        ui::openWithDesktop(path);
    }, this);
}

void Tkehu_list::Button6Click()
{
    ui::showMessage(
        QStringLiteral("请注意，遇到地址为空的记录，导入过程会自动停止，倒入的EXCEL内容的排列顺序必须是：A客户类型,B客户地区,"
                       "C联系电话,D客户姓名,E客户单位,F身份证号,G生日,H联系地址,I客户备注,J信用等级,K购物次数,L购物金额,M积分,"
                       "N手工编码,O黑名单,PQQ,Q帐户余额,R生日月,S生日日"),
        this);
    QFileDialog dlg(this, QStringLiteral("excel文件成批导入"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (ui::execModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    importFrom(dlg.selectedFiles().first());
}

void Tkehu_list::importFrom(const QString& path)
{
    ui::guarded([&] {
        DBGridEh1->commitEditor();
        ADOQuery1.checkBrowseMode();
        xlsx::Sheet sheet;
        {
            ui::Progress reading(QStringLiteral("正在读取文件“%1”……").arg(QFileInfo(path).fileName()), ReadProgressFrom, this);
            try {
                sheet = xlsx::readTable(path, [&](qint64 done, qint64 total) { return reading.update(done, total); });
            } catch (const xlsx::Cancelled&) {
                return;
            }
        }
        const int total = members::importRowCount(sheet);
        std::unique_ptr<QProgressDialog> progress;
        if (total >= ProgressFrom) {
            progress = std::make_unique<QProgressDialog>(QStringLiteral("正在导入零售会员……"), QStringLiteral("取消"), 0,
                                                         total, this);
            progress->setObjectName(QStringLiteral("ProgressDialog1"));
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
        }
        const members::ImportOutcome out = members::importRows(mainDb(), sheet, [&](int done, int) {
            if (!progress) return true;
            progress->setValue(done);
            return !progress->wasCanceled();
        });
        progress.reset();
        load(members::regionIds(mainDb(), std::nullopt));
        QString text;
        if (out.cancelled) text = QStringLiteral("导入已取消，已导入%1条记录").arg(out.inserted);
        else if (out.failedRow) text = QStringLiteral("已导入%1条记录，第%2行未能导入：%3").arg(out.inserted).arg(out.failedRow).arg(out.error);
        else text = QStringLiteral("导入完毕，共导入%1条记录").arg(out.inserted);
        if (!out.refused.isEmpty()) {
            // A long list names the first rows and counts the rest.
            constexpr int shown = 20;
            text += QStringLiteral("\n以下%1行未导入：\n").arg(out.refused.size()) + out.refused.mid(0, shown).join(QLatin1Char('\n'));
            if (out.refused.size() > shown) text += QStringLiteral("\n……等共%1行").arg(out.refused.size());
        }
        ui::showMessage(text, this);
    }, this);
}

}  // namespace sd
