#include "skin.h"

#include <QApplication>
#include <inifile.h>
#include <paths.h>
#include <ui.h>

namespace sd::skin {

void load()
{
    // A file too large to be a skin is refused with a message; Qt ignores a
    // sheet it cannot parse and warns; an empty one is the default look.
    ui::guarded([] {
        qApp->setStyleSheet(QString::fromUtf8(readSettingsFile(Paths::programFile(QStringLiteral("skin.skn")))));
    });
}

}  // namespace sd::skin
