#include "articlesearch.h"

#include <Umain.h>
#include <grid.h>

namespace sd::till {

namespace {
// Shown columns: field and title.
const QStringList Fields = {QStringLiteral("ID"), QStringLiteral("商品名称"), QStringLiteral("货号"),
                            QStringLiteral("商品类别"), QStringLiteral("零售价格"), QStringLiteral("颜色组"),
                            QStringLiteral("数量"), QStringLiteral("备注")};
const QStringList Titles = {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("货号"),
                            QStringLiteral("商品类别"), QStringLiteral("零售价格"), QStringLiteral("颜色组"),
                            QStringLiteral("数量"), QStringLiteral("备注")};
bool isNumber(int column) { return column == 4 || column == 6; }
}  // namespace

ArticleSearchModel::ArticleSearchModel(QObject* parent) : QAbstractTableModel(parent) {}

void ArticleSearchModel::search(Db& main, const QString& text) { start(main, false, text); }
void ArticleSearchModel::listAll(Db& main) { start(main, true, QString()); }

void ArticleSearchModel::clear()
{
    beginResetModel();
    rows_ = DataTable();
    more_ = false;
    endResetModel();
}

void ArticleSearchModel::start(Db& main, bool all, const QString& text)
{
    db_ = &main;
    all_ = all;
    like_ = QStringLiteral("%") + text + QStringLiteral("%");
    indexed_ = !all && mainwin::hasArticleNumberIndex(main, text);
    DataTable first = page(0);  // read before the reset: a failure leaves the list as it was
    beginResetModel();
    rows_ = std::move(first);
    more_ = rows_.size() == PageSize;
    endResetModel();
}

DataTable ArticleSearchModel::page(qint64 afterId) const
{
    const QString sql =
        all_ ? QStringLiteral("select * from 商品列表 where id>:id order by id limit %1")
        : indexed_ ? QStringLiteral("select * from 商品列表 where id in (select rowid from 商品列表_货号 where 货号 like :货号) "
                                    "and id>:id order by id limit %1")
                   : QStringLiteral("select * from 商品列表 where 货号 ") + mainwin::likeAnyCase(*db_) +
                         QStringLiteral(" :货号 and id>:id order by id limit %1");
    QVariantMap params{{QStringLiteral("id"), afterId}};
    if (!all_) params.insert(QStringLiteral("货号"), like_);
    return selectAll(*db_, sql.arg(PageSize), params);
}

bool ArticleSearchModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && more_; }

void ArticleSearchModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    DataTable next;
    try {
        next = page(rows_.value(rows_.size() - 1, QStringLiteral("id")).toLongLong());
    } catch (const DbError&) {
        more_ = false;  // the view asks while painting; the next search reports the failure
        return;
    }
    more_ = next.size() == PageSize;
    if (next.rows.isEmpty()) return;
    beginInsertRows({}, rows_.size(), rows_.size() + next.size() - 1);
    rows_.rows += next.rows;
    endInsertRows();
}

Article ArticleSearchModel::articleAt(int row) const
{
    Article a;
    if (row < 0 || row >= rows_.size()) return a;
    const auto v = [&](const char* field) { return rows_.value(row, QString::fromUtf8(field)); };
    a.id = v("id").toLongLong();
    a.number = v("货号").toString();
    a.name = v("商品名称").toString();
    a.category = v("商品类别").toString();
    a.sizeRule = v("尺码规则").toString();
    a.colourGroup = v("颜色组").toString();
    a.retailPrice = Money::fromVariant(v("零售价格"));
    return a;
}

int ArticleSearchModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.size(); }
int ArticleSearchModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(Fields.size()); }

QVariant ArticleSearchModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size()) return {};
    return DataTableModel::displayText(rows_.value(index.row(), Fields[index.column()]), isNumber(index.column()));
}

QVariant ArticleSearchModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    return Titles.value(section);
}

}  // namespace sd::till
