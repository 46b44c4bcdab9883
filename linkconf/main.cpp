// linkconf: enters, tests and saves the network-mode connection settings. Takes no arguments.
#include "Udbmain.h"

#include <QApplication>
#include <application.h>
#include <inifile.h>
#include <paths.h>
#include <ui.h>

int main(int argc, char** argv)
{
    sd::Application app(argc, argv);
    sd::ui::setApplicationTitle(QStringLiteral("数据库连接设置"));
    sd::ui::guarded([&app] {
        app.setStyleSheet(QString::fromUtf8(sd::readSettingsFile(sd::Paths::programFile(QStringLiteral("skin.skn")))));
    });
    sd::Tmain dialog;
    dialog.show();
    return app.exec();
}
