#include "Udevices.h"

#include <escpos.h>
#include <serialdisplay.h>
#include <settings.h>

namespace sd::till {

std::optional<QString> openDrawer(const QString& port)
{
    if (port.isEmpty()) return std::nullopt;
    try {
        escpos::writeDevice(port, escpos::drawerPulse());
    } catch (const DeviceError& e) {
        return QStringLiteral("开钱箱出错！请检查连接，没有钱箱请将系统设置的“钱箱接口”选择成空的。") + QLatin1Char('\n') +
               e.text;
    }
    return std::nullopt;
}

void displayTotal(const QString& totalText)
{
    try {
        // Read at every send, so that a change in the settings takes effect at once.
        const QString port = settings::read(settings::DisplayPort);
        if (port.trimmed().isEmpty()) return;
        const int baud = settings::read(settings::DisplayBaud).toInt();
        auto& display = SerialDisplay::instance();
        display.send(port, baud, QByteArray("\x1B\x51\x41", 3) + totalText.toLatin1() + '\r');
        display.send(port, baud, QByteArray("\x1B\x73\x32", 3));
    } catch (...) {
        // The display must never disturb the sale.
    }
}

}  // namespace sd::till
