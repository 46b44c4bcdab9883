#pragma once
// A pole display (customer display) on a serial port.
//
// Sending never blocks and never fails the caller: the bytes are queued and
// written by the event loop as the line takes them. A port that is missing or
// unplugged is retried at the next send; when the port falls behind, stale
// output is dropped so that the display shows the newest message.
#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

namespace sd {

class SerialDisplay : public QObject {
    Q_OBJECT
public:
    static SerialDisplay& instance();

    // Queues `bytes` for the port `portName` (a device path, or a name under
    // /dev) at `baud` baud, 8 data bits, no parity, 1 stop bit. An empty port
    // name sends nothing.
    void send(const QString& portName, int baud, const QByteArray& bytes);
    // Hands the queued bytes to the port as far as it takes them right now,
    // without waiting.
    void flush();
    void close();
    bool isOpen() const;

    // Output left queued beyond this is dropped before a new message.
    static constexpr qint64 MaxBacklog = 256;

private:
    explicit SerialDisplay(QObject* parent = nullptr);
    bool openPort(const QString& portName, int baud);
    QSerialPort* port_ = nullptr;
    QString name_;
    int baud_ = 0;
};

}  // namespace sd
