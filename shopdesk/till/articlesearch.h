#pragma once
// The article search list of the till: the articles whose 货号 contains the
// typed text, read a page at a time in article order as the list is scrolled,
// so that each keystroke costs one short query however large the shop is.
#include "ticket.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <db.h>

namespace sd::till {

class ArticleSearchModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ArticleSearchModel(QObject* parent = nullptr);

    static constexpr int PageSize = 100;
    // Column widths in percent of the list's width: every column shows.
    static constexpr int Widths[] = {10, 20, 14, 12, 12, 10, 10, 12};

    // Articles whose 货号 contains `text`.
    void search(Db& main, const QString& text);
    // Every article.
    void listAll(Db& main);
    void clear();

    Article articleAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void start(Db& main, bool all, const QString& text);
    DataTable page(qint64 afterId) const;
    Db* db_ = nullptr;
    bool all_ = false;
    bool indexed_ = false;  // SQLite: through the trigram index of 货号
    QString like_;
    DataTable rows_;
    bool more_ = false;
};

}  // namespace sd::till
