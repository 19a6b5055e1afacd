/*
 * Drives the link against a scripted ECU on a fake serial port. The constructor writes the shared
 * link state directly as connected, so no handshake is needed, and one instance at a time can own
 * it. Each step advances the clock, runs the timers, splits the newly written bytes into frames
 * and injects the answers.
 */
#include "LineaLink.h"

#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"

namespace ecutest {

LineaLink::LineaLink(platform::FakeClock &orologio, const QByteArray &richiestaCiclica, int intervalloMs)
    : orologio_(orologio)
{
    porta.open(QStringLiteral("simulata"), 38400);
    kline::CollegoPorta(&porta);
    auto &s = kline::stato();
    s.Collegato = true;
    s.Fase = kline::FaseCollegamento::Collegato;
    s.PossoInviare = true;
    s.MessaggiCiclici[0] = kline::CreoTrama(richiestaCiclica);
    s.PosCiclico = 0;
    s.IntervalloCiclico = intervalloMs;
    s.TimeOutCiclico = 2000;
    s.InvioMessaggio.avvio(intervalloMs);
}

LineaLink::~LineaLink()
{
    // Detaches the port before the member is destroyed, so the link keeps no pointer to it.
    kline::CollegoPorta(nullptr);
}

int LineaLink::Avanzo(int ms, const Ecu &ecu)
{
    orologio_.advance(ms / 1000.0);
    kline::EseguoTimer();
    QByteArray scritto = porta.written.mid(letti_);
    letti_ = porta.written.size();
    int richieste = 0;
    while (scritto.size() >= 4) {
        // The first byte is 0x80 plus the payload length. With 0x82, n is 2: three header bytes,
        // two of payload and one trailing byte, six in all.
        const int n = std::uint8_t(scritto[0]) - 0x80;
        const QByteArray richiesta = scritto.mid(3, n);
        scritto.remove(0, n + 4);
        ++richieste;
        if (const std::optional<QByteArray> risposta = ecu(richiesta)) {
            const QByteArray trama = kline::CreoTramaRisposta(*risposta, kline::stato().Parametri.Code_adresse);
            porta.inject(guasto ? guasto(trama) : trama);
        }
    }
    return richieste;
}

bool LineaLink::AvanzoFinche(const std::function<bool()> &fine, int passi, int ms, const Ecu &ecu)
{
    // The condition is tested before each step, so no step runs if it already holds.
    for (int i = 0; i < passi && !fine(); ++i) {
        Avanzo(ms, [&](const QByteArray &richiesta) -> std::optional<QByteArray> {
            Lette.append(richiesta);
            if (Muta && Muta(richiesta))
                return std::nullopt;
            return ecu(richiesta);
        });
    }
    return fine();
}

} // namespace ecutest
