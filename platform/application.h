#pragma once
// The application object of both programs. An exception that escapes an
// event handler is shown by the default error display instead of ending the
// process (handlers should catch their own through ui::guarded; this is the
// last safety net, so that the shop's day goes on).
#include <QApplication>

namespace sd {

class Application : public QApplication {
public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace sd
