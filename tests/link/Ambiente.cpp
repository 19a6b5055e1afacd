/*
 * Puts the link's global state in a known condition for a test and carries bytes between the fake
 * port and the simulated ECU. Ambiente sets up the folder, the fake clock and the recording of
 * signals; Ponte moves that clock from one due event to the next, so seconds of link time pass
 * without waiting. What the link writes goes to the ECU, and its answers wait in coda_ until their
 * time. Ponte keeps references to the Ambiente and the ECU, so both must outlive it.
 */
#include "Ambiente.h"

#include "link/Collegamento.h"
#include "link/StatoLink.h"
#include "shell/Stato.h"

#include <algorithm>

namespace provalink {

Ambiente::Ambiente(const QString &edizione)
{
    platform::setClock(&orologio);
    shell::stato().reset();
    shell::stato().PercorsoApp = cartella.path();
    shell::stato().Lingua = QStringLiteral("INGLESE");
    shell::ImpostoEdizione(edizione);
    cartella.write(QStringLiteral("INGLESE.L93"),
                   "[SEGNALAZIONI]\r\nSEGNALAZIONE_6=Connected\r\nSEGNALAZIONE_7=No answer\r\n"
                   "[COLLEGAMENTO]\r\nPORTANONAPERTA=Port %1 cannot be opened\r\n");
    kline::agganci().reset();
    kline::stato().Porta = nullptr;
    kline::stato().Parametri = kline::ParametriPredefiniti();
    kline::AzzeroStatoLink();

    auto &a = kline::avvisi();
    connessioni_ << QObject::connect(&a, &kline::Avvisi::segnalazione, [this](const QString &t, const QColor &c) {
        registro.segnalazioni << qMakePair(t, c);
    });
    connessioni_ << QObject::connect(&a, &kline::Avvisi::richiestaOutAgganci, [this] { ++registro.outAgganci; });
    connessioni_ << QObject::connect(&a, &kline::Avvisi::ecuAltroModello, [this] { ++registro.altroModello; });
    connessioni_ << QObject::connect(&a, &kline::Avvisi::collegamentoStabilito, [this] { ++registro.stabiliti; });
    connessioni_ << QObject::connect(&a, &kline::Avvisi::collegamentoPerso, [this] { ++registro.persi; });
    connessioni_ << QObject::connect(&a, &kline::Avvisi::statoEcu, [this](int s) { registro.statiEcu << s; });
}

Ambiente::~Ambiente()
{
    // The lambdas hold this: a connection left in place would write into a destroyed registro at
    // the next signal.
    for (const auto &c : connessioni_)
        QObject::disconnect(c);
    kline::CollegoPorta(nullptr);
    kline::agganci().reset();
    kline::AzzeroStatoLink();
    platform::setClock(nullptr);
}

void Ambiente::parametri(const QStringList &righe)
{
    cartella.write(QStringLiteral("PARAM5B.INI"), ("[5_BAUD]\r\n" + righe.join("\r\n") + "\r\n").toLatin1());
    kline::LeggoParametri5Baud();
}

Ponte::Ponte(Ambiente &ambiente, ecusim::EcuSimulata &ecu) : ambiente_(ambiente), ecu_(ecu)
{
    kline::CollegoPorta(&porta);
}

Ponte::~Ponte()
{
    kline::CollegoPorta(nullptr);
}

qint64 Ponte::adessoMs() const
{
    // The added half rounds to the nearest millisecond: 1.234 s that comes out as 1233.9999 still
    // reads 1234.
    return qint64(ambiente_.orologio.secondsSinceMidnight() * 1000.0 + 0.5);
}

void Ponte::scambio()
{
    // Loops because an injected answer can make the link write again at once. Returns when the
    // first queued piece is not due yet.
    for (;;) {
        if (letti_ < porta.written.size()) {
            const QByteArray nuovi = porta.written.mid(letti_);
            letti_ = porta.written.size();
            qint64 quando = adessoMs();
            for (const auto &c : ecu_.ricevo(nuovi)) {
                // Each delay counts from the piece before: delays of 20 and 5 at time 1000 fall
                // due at 1020 and 1025.
                quando += c.ritardoMs;
                coda_.push_back({quando, c.byte});
            }
        }
        if (coda_.empty() || coda_.front().quandoMs > adessoMs())
            return;
        const QByteArray byte = coda_.front().byte;
        coda_.pop_front();
        porta.inject(byte);
    }
}

void Ponte::avanzo(int ms)
{
    const qint64 fine = adessoMs() + ms;
    for (int giro = 0; giro < 100000; ++giro) {
        scambio();
        qint64 prossimo = kline::ProssimaScadenzaMs();
        if (!coda_.empty())
            prossimo = prossimo < 0 ? coda_.front().quandoMs : std::min(prossimo, coda_.front().quandoMs);
        // A negative value means that neither a timer nor an answer is waiting.
        if (prossimo < 0 || prossimo > fine)
            break;
        if (prossimo > adessoMs())
            ambiente_.orologio.set(prossimo / 1000.0);
        // Bytes due at the same instant as a timer arrive before it fires.
        scambio();
        kline::EseguoTimer();
    }
    if (adessoMs() < fine)
        ambiente_.orologio.set(fine / 1000.0);
    scambio();
}

} // namespace provalink
