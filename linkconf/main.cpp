// linkconf: enters, tests and saves the network-mode connection settings. Takes no arguments.
#include "Udbmain.h"

#include <QApplication>
#include <application.h>
#include <QFile>
#include <paths.h>
#include <ui.h>

int main(int argc, char** argv)
{
    sd::Application app(argc, argv);
    sd::ui::setApplicationTitle(QStringLiteral("数据库连接设置"));
    QFile skin(sd::Paths::programFile(QStringLiteral("skin.skn")));
    if (skin.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(skin.readAll()));
    sd::Tmain dialog;
    dialog.show();
    return app.exec();
}
