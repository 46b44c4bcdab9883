#include "skin.h"

#include <QApplication>
#include <QFile>
#include <paths.h>

namespace sd::skin {

void load()
{
    QFile f(Paths::programFile(QStringLiteral("skin.skn")));
    if (!f.open(QIODevice::ReadOnly)) return;
    const QString sheet = QString::fromUtf8(f.readAll());
    // Qt ignores a sheet it cannot parse and warns; an empty one is the default look.
    qApp->setStyleSheet(sheet);
}

}  // namespace sd::skin
