/*
 * Implements the serial port twice: once over QSerialPort, once as an in-memory fake that records
 * what it is given. In the real port, bytes arriving from the device are drained in a readyRead
 * handler and passed on through bytesReceived, while writes go the other way and are refused
 * unless the port is open.
 */
#include "SerialPort.h"

#include <QSerialPort>

namespace platform {

QtSerialPort::QtSerialPort(QObject *parent) : SerialPort(parent), port_(new QSerialPort(this))
{
    connect(port_, &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = port_->readAll();
        if (!bytes.isEmpty())
            emit bytesReceived(bytes);
    });
}

QtSerialPort::~QtSerialPort()
{
    // port_ is a child object, deleted only later by the QObject base destructor, so it is still
    // alive here.
    close();
}

bool QtSerialPort::open(const QString &device, int baudRate)
{
    // QSerialPort refuses to open while already open, so closing first lets a second call switch
    // devices.
    close();
    port_->setPortName(device);
    if (!port_->open(QIODevice::ReadWrite))
        return false;
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    // A pseudo-terminal accepts any rate or ignores it; a refusal is not fatal for the open.
    setBaudRate(baudRate);
    return true;
}

void QtSerialPort::close()
{
    if (port_->isOpen())
        port_->close();
}

bool QtSerialPort::isOpen() const
{
    return port_->isOpen();
}

bool QtSerialPort::setBaudRate(int baudRate)
{
    return port_->setBaudRate(baudRate);
}

int QtSerialPort::baudRate() const
{
    return port_->baudRate();
}

bool QtSerialPort::setBreak(bool on)
{
    return port_->isOpen() && port_->setBreakEnabled(on);
}

bool QtSerialPort::write(const QByteArray &bytes)
{
    if (!port_->isOpen())
        return false;
    if (port_->write(bytes) != bytes.size())
        return false;
    // Starts sending without waiting for the event loop; true means the port took the bytes, not
    // that they have left the line.
    port_->flush();
    return true;
}

void QtSerialPort::clearInput()
{
    if (port_->isOpen()) {
        port_->clear(QSerialPort::Input);
        port_->readAll();
    }
}

QString QtSerialPort::errorText() const
{
    return port_->errorString();
}

bool FakeSerialPort::open(const QString &dev, int baudRate)
{
    if (refuseOpen) {
        error_ = QStringLiteral("port refused");
        return false;
    }
    device = dev;
    baud_ = baudRate;
    open_ = true;
    return true;
}

bool FakeSerialPort::setBaudRate(int baudRate)
{
    baud_ = baudRate;
    return true;
}

bool FakeSerialPort::setBreak(bool on)
{
    if (refuseBreak)
        return false;
    breaks << on;
    return true;
}

bool FakeSerialPort::write(const QByteArray &bytes)
{
    if (!open_)
        return false;
    // Writing "AB" then "C" leaves "ABC" in written and two entries in writes.
    written += bytes;
    writes << bytes;
    return true;
}

} // namespace platform
