#pragma once
// The size x colour grid of an article: the sizes of its size rule across and
// the colours of its colour group down, each in database order.
#include <QStringList>
#include <db.h>

namespace sd {

QStringList sizesOf(Db& main, const QString& sizeRule);
QStringList coloursOf(Db& main, const QString& colourGroup);

}  // namespace sd
