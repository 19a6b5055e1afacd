#pragma once
// The serial port as the link uses it: open a device at a baud rate, 8 data bits, no parity,
// one stop bit; set and clear the break condition; write bytes; bytes received arrive through
// the bytesReceived signal (threshold one byte).
#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QSerialPort;

namespace platform {

class SerialPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPort() override = default;

    virtual bool open(const QString &device, int baudRate) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool setBaudRate(int baudRate) = 0;
    virtual int baudRate() const = 0;
    // Break may be refused by a device (a pseudo-terminal, say): false then, and callers go on.
    virtual bool setBreak(bool on) = 0;
    virtual bool write(const QByteArray &bytes) = 0;
    // Drops whatever has been received and not yet delivered.
    virtual void clearInput() = 0;
    virtual QString errorText() const = 0;

signals:
    void bytesReceived(const QByteArray &bytes);
};

// The real port over QSerialPort.
class QtSerialPort final : public SerialPort
{
    Q_OBJECT
public:
    explicit QtSerialPort(QObject *parent = nullptr);
    ~QtSerialPort() override;

    bool open(const QString &device, int baudRate) override;
    void close() override;
    bool isOpen() const override;
    bool setBaudRate(int baudRate) override;
    int baudRate() const override;
    bool setBreak(bool on) override;
    bool write(const QByteArray &bytes) override;
    void clearInput() override;
    QString errorText() const override;

private:
    QSerialPort *port_;
};

// A port for tests: records what is written and delivers what a test injects.
class FakeSerialPort final : public SerialPort
{
    Q_OBJECT
public:
    using SerialPort::SerialPort;

    bool open(const QString &device, int baudRate) override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool setBaudRate(int baudRate) override;
    int baudRate() const override { return baud_; }
    bool setBreak(bool on) override;
    bool write(const QByteArray &bytes) override;
    void clearInput() override {}
    QString errorText() const override { return error_; }

    // Delivers bytes as if they came down the line.
    void inject(const QByteArray &bytes) { emit bytesReceived(bytes); }

    QByteArray written;               // every byte written, in order
    QList<QByteArray> writes;         // each write call
    QList<bool> breaks;               // each break change
    QString device;
    bool refuseOpen = false;
    bool refuseBreak = false;

private:
    bool open_ = false;
    int baud_ = 0;
    QString error_;
};

} // namespace platform
