#pragma once
// Serves a simulated ECU on the master side of a pseudo-terminal: the tool opens the slave
// path. Deliveries go out after their delays and, when pacing is on, one byte every 10 bit
// times at the ECU's baud rate, and not before a request has had its own bytes' time to come
// in, so that timings are those of a real line.
#include "EcuSimulata.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>

class QSocketNotifier;

namespace ecusim {

class ServerPty : public QObject
{
    Q_OBJECT
public:
    explicit ServerPty(EcuSimulata &ecu, QObject *parent = nullptr);
    ~ServerPty() override;

    // Opens the pseudo-terminal; false with errore() set when it cannot.
    bool apro();
    QString percorsoSlave() const { return slave_; }
    QString errore() const { return errore_; }

    bool cadenzaBaud = false;   // pace bytes at the ECU's baud rate, both ways

private:
    void leggo();
    // arrivoNs: how long the request takes to come in on the paced line.
    void accodo(const std::vector<Consegna> &consegne, qint64 arrivoNs);
    void scrivoDovuti();

    EcuSimulata &ecu_;
    int master_ = -1;
    int slaveTenuto_ = -1;   // kept open so that the master never reads end-of-file
    QString slave_;
    QString errore_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QElapsedTimer orologio_;
    struct ByteDovuto { qint64 quandoNs; QByteArray byte; };
    std::deque<ByteDovuto> coda_;
    qint64 fineCodaNs_ = 0;
    QTimer scrittura_;
};

} // namespace ecusim
