#include "application.h"

#include "ui.h"

namespace sd {

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ui::showError(ui::errorText(std::current_exception()));
        return false;
    }
}

}  // namespace sd
