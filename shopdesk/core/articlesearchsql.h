#pragma once
// The article search of the till, shared with the size x colour dialogs:
// the articles whose 货号 contains the typed text (or every article), a page
// at a time in article order, through the trigram index where it serves.
#include <db.h>

namespace sd::mainwin {

// Up to `limit` rows of 商品列表 after article `afterId`, in id order; `all`
// ignores the text.
DataTable searchArticles(Db& main, bool all, const QString& text, qint64 afterId, int limit);

}  // namespace sd::mainwin
