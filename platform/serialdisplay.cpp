#include "serialdisplay.h"

#include <QCoreApplication>
#include <QSerialPort>

namespace sd {

SerialDisplay& SerialDisplay::instance()
{
    static SerialDisplay* display = new SerialDisplay(QCoreApplication::instance());
    return *display;
}

SerialDisplay::SerialDisplay(QObject* parent) : QObject(parent), port_(new QSerialPort(this))
{
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // An unplugged adapter or a vanished device: start afresh next time.
        if (e == QSerialPort::ResourceError || e == QSerialPort::WriteError) QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    });
}

bool SerialDisplay::isOpen() const { return port_->isOpen(); }

void SerialDisplay::close()
{
    if (port_->isOpen()) port_->close();
}

bool SerialDisplay::openPort(const QString& portName, int baud)
{
    if (port_->isOpen() && name_ == portName && baud_ == baud) return true;
    close();
    name_ = portName;
    baud_ = baud;
    port_->setPortName(portName);
    if (!port_->open(QIODevice::WriteOnly)) return false;
    port_->setBaudRate(baud > 0 ? baud : 9600);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    return true;
}

void SerialDisplay::send(const QString& portName, int baud, const QByteArray& bytes)
{
    if (portName.trimmed().isEmpty()) {
        close();
        return;
    }
    if (!openPort(portName.trimmed(), baud)) return;
    if (port_->bytesToWrite() > MaxBacklog) port_->clear(QSerialPort::Output);
    if (port_->write(bytes) < 0) close();
}

void SerialDisplay::flush()
{
    if (port_->isOpen()) port_->flush();
}

}  // namespace sd
