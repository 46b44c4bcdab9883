// shopdesk: start-up. Takes no arguments.
#include <QApplication>
#include <application.h>
#include <QDir>
#include <QFont>
#include <QTimer>
#include <cstdio>
#include <Udm.h>
#include <Ulogin.h>
#include <Umain.h>
#include <paths.h>
#include <skin.h>
#include <ui.h>
#include <winregistry.h>

int main(int argc, char** argv)
{
    sd::Application app(argc, argv);
    const QString title = QStringLiteral("青禾服装进销存管理系统专业版");
    QApplication::setApplicationName(QStringLiteral("shopdesk"));
    sd::ui::setApplicationTitle(title);
    QDir::setCurrent(sd::Paths::dataDir());
    sd::loadQtChinese();  // 确定/取消 on Qt's own boxes and dialogs

    sd::TFmain mainWindow;  // hidden until login
    sd::skin::load();

    sd::TDM dm;
    sd::DM = &dm;
    if (!dm.create()) return 1;

    sd::registerAllWindows();
    mainWindow.ApplyRights();

    sd::TFlogin login(&mainWindow);
    // For checking an installed package: end with success once the login dialog shows.
    if (qEnvironmentVariableIsSet("SHOPDESK_EXIT_AT_LOGIN"))
        QTimer::singleShot(0, &login, [&login] {
            if (login.isVisible()) std::puts("login dialog shown");
            login.reject();
        });
    if (sd::ui::execModal(&login) != QDialog::Accepted) return 0;
    mainWindow.showMaximized();
    mainWindow.FormShow();
    const int rc = app.exec();
    sd::DM = nullptr;
    return rc;
}
