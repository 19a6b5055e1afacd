/*
 * Checks the serial port against a pseudo-terminal, where the test plays the device on the master
 * side, and checks the fake port other tests can use in its place. Received bytes come as
 * bytesReceived signals: the real port needs the event loop to run for them, while the fake one
 * sends them at once from inject.
 */
#include "platform/SerialPort.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The master side of a pseudo-terminal in raw mode; the port under test opens the slave.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        // O_NOCTTY keeps the terminal from becoming the controlling one of the test process. If a
        // step fails, slave_ stays empty, and the test checks that before opening the port.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            slave_ = QString::fromLocal8Bit(ptsname(master_));
    }
    ~PseudoTerminal()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    QString slave() const { return slave_; }
    // ASSERT_EQ needs a function returning void. On failure it leaves this method, not the calling
    // test.
    void send(const QByteArray &bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), bytes.size()); }
    // Tries up to 200 times with 5 ms between empty reads, about one second in all, then returns
    // what has come, which may be less than expected.
    QByteArray receive(int expected)
    {
        QByteArray got;
        for (int tries = 0; tries < 200 && got.size() < expected; ++tries) {
            char buffer[256];
            // Without this a read with nothing waiting would block, and the count of tries could
            // not end the loop.
            fcntl(master_, F_SETFL, O_NONBLOCK);
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
            else
                usleep(5000);
        }
        return got;
    }

private:
    int master_ = -1;
    QString slave_;
};

} // namespace

TEST(SerialPort, PseudoTerminal_OpensAtTheLinkRatesAndCarriesBytesBothWays)
{
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave().isEmpty());
    platform::QtSerialPort port;
    ASSERT_TRUE(port.open(pty.slave(), 10400)) << port.errorText().toStdString();
    port.setBaudRate(38400);
    port.setBreak(true); // may be refused on a pseudo-terminal: only no crash is asked
    port.setBreak(false);

    // Raw mode on the slave is set by the port; bytes such as 0x0D and 0x11 pass untouched.
    const QByteArray request = QByteArray::fromHex("8191F13E41");
    ASSERT_TRUE(port.write(request));
    // receive runs no event loop, so write must have brought the bytes to the device by itself.
    EXPECT_EQ(pty.receive(request.size()), request);

    QSignalSpy received(&port, &platform::SerialPort::bytesReceived);
    // On a line not in raw mode, 0D could be turned into a line feed and 11 swallowed as flow
    // control.
    const QByteArray answer = QByteArray::fromHex("8191F17E0D11");
    pty.send(answer);
    QByteArray got;
    // The answer may be spread over several signals, so keep waiting until all six bytes are in or
    // two seconds pass without a new one.
    while (got.size() < answer.size() && received.wait(2000))
        while (!received.isEmpty())
            got += received.takeFirst().at(0).toByteArray();
    EXPECT_EQ(got, answer);
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.write(request));
}

TEST(SerialPort, MissingDevice_FailsToOpenWithAReason)
{
    platform::QtSerialPort port;
    EXPECT_FALSE(port.open("/dev/no-such-port-here", 38400));
    EXPECT_FALSE(port.errorText().isEmpty());
}

TEST(SerialPort, FakePort_RecordsWritesAndDeliversInjectedBytes)
{
    platform::FakeSerialPort port;
    // Refused because the port is not open yet; the \"x\" must not show up in written below.
    EXPECT_FALSE(port.write("x"));
    ASSERT_TRUE(port.open("/dev/fake", 19200));
    port.setBreak(true);
    port.setBreak(false);
    port.write(QByteArray::fromHex("81"));
    port.write(QByteArray::fromHex("91F1"));
    EXPECT_EQ(port.written, QByteArray::fromHex("8191F1"));
    // written joins the bytes, while writes keeps one entry for each accepted call.
    EXPECT_EQ(port.writes.size(), 2);
    EXPECT_EQ(port.breaks, (QList<bool>{true, false}));
    QSignalSpy spy(&port, &platform::SerialPort::bytesReceived);
    port.inject("ab");
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toByteArray(), "ab");
}
