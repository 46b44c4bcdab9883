#pragma once
// The article search list of the till: the articles whose 货号 contains the
// typed text, read a page at a time in article order as the list is scrolled,
// so that each keystroke costs one short query however large the shop is.
#include "pagedmodel.h"
#include "ticket.h"

namespace sd::till {

class ArticleSearchModel : public PagedTableModel {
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

    Article articleAt(int row) const;

private:
    void start(Db& main, bool all, const QString& text);
};

}  // namespace sd::till
