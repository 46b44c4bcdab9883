#pragma once
// The counter devices: cash drawer and customer display.
#include <QString>
#include <optional>

namespace sd::till {

// Opens the cash drawer on the device named by `port` (AppContext.DrawerPort).
// Empty port: nothing happens. On failure returns the message to show
// ("开钱箱出错！…" + CR + the system's error text).
std::optional<QString> openDrawer(const QString& port);

// Shows the ticket total on the customer display: ESC "QA" + total + CR, then
// ESC "s2". Never blocks the till and never fails it.
void displayTotal(const QString& totalText);

}  // namespace sd::till
