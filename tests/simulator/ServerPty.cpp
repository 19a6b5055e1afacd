/*
 * Carries bytes between a pseudo-terminal and the simulated ECU, holding each answer back until
 * its due time. The notifier triggers leggo(), which passes what it read to the ECU; accodo()
 * stamps the resulting deliveries with due times, and scrivoDovuti() writes those that are due and
 * arms the timer for the next. All times are nanoseconds on one monotonic clock. The ECU is held
 * by reference and must outlive the server.
 */
#include "ServerPty.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace ecusim {

namespace {

// Without raw mode the terminal layer could echo, buffer by line or translate bytes of the binary
// protocol.
void Grezzo(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
}

} // namespace

ServerPty::ServerPty(EcuSimulata &ecu, QObject *parent) : QObject(parent), ecu_(ecu)
{
    orologio_.start();
    scrittura_.setTimerType(Qt::PreciseTimer);
    connect(&scrittura_, &QTimer::timeout, this, [this] { scrivoDovuti(); });
}

ServerPty::~ServerPty()
{
    // The notifier must go before the descriptor it watches is closed.
    notifier_.reset();
    if (slaveTenuto_ >= 0)
        ::close(slaveTenuto_);
    if (master_ >= 0)
        ::close(master_);
}

bool ServerPty::apro()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        errore_ = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    const char *nome = ptsname(master_);
    if (!nome) {
        errore_ = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    slave_ = QString::fromLocal8Bit(nome);
    slaveTenuto_ = ::open(nome, O_RDWR | O_NOCTTY);
    if (slaveTenuto_ >= 0)
        Grezzo(slaveTenuto_);
    Grezzo(master_);
    // leggo() reads until nothing is left; on a blocking descriptor its last read would stall the
    // event loop.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { leggo(); });
    return true;
}

void ServerPty::leggo()
{
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            break;
        // A paced line also takes its time to bring the request in: the pseudo-terminal hands
        // it over at once, the ECU hears its last byte n byte times after its first.
        const int baud = ecu_.baud();
        // Ten bit times per byte: 5 bytes at 10400 baud take 4807692 ns. Computed before ricevo()
        // runs, so it uses the speed in force when the request was read.
        const qint64 arrivo = cadenzaBaud && baud > 0 ? qint64(n) * 10LL * 1000000000LL / baud : 0;
        accodo(ecu_.ricevo(QByteArray(buf, int(n))), arrivo);
    }
}

void ServerPty::accodo(const std::vector<Consegna> &consegne, qint64 arrivoNs)
{
    // Starting no earlier than the end of the queue keeps due times in order, which scrivoDovuti()
    // relies on when it looks only at the front.
    qint64 quando = std::max(orologio_.nsecsElapsed() + arrivoNs, fineCodaNs_);
    for (const auto &c : consegne) {
        quando += qint64(c.ritardoMs) * 1000000;
        if (cadenzaBaud && c.baud > 0) {
            const qint64 tempoByte = 10LL * 1000000000LL / c.baud;
            for (char b : c.byte) {
                coda_.push_back({quando, QByteArray(1, b)});
                quando += tempoByte;
            }
        } else {
            coda_.push_back({quando, c.byte});
        }
    }
    // On a paced line this is the end of the last byte, not its start.
    fineCodaNs_ = quando;
    scrivoDovuti();
}

void ServerPty::scrivoDovuti()
{
    const qint64 adesso = orologio_.nsecsElapsed();
    QByteArray uscita;
    while (!coda_.empty() && coda_.front().quandoNs <= adesso) {
        uscita += coda_.front().byte;
        coda_.pop_front();
    }
    if (!uscita.isEmpty())
        (void)::write(master_, uscita.constData(), size_t(uscita.size()));
    if (coda_.empty()) {
        scrittura_.stop();
        return;
    }
    // Rounded down, so the timer may fire early; nothing is written then and the remaining wait is
    // armed again.
    const qint64 attesaMs = (coda_.front().quandoNs - adesso) / 1000000;
    scrittura_.start(int(std::max<qint64>(0, attesaMs)));
}

} // namespace ecusim
