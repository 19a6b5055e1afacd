#pragma once
// The screens' write queue: the link's list CodaMessaggi, filled one entry at a time by the
// screens' writes (service 0x3B) and their single start read, then handed to the link.
#include "kline/StatoLink.h"

#include <QByteArray>

#include <cstdint>

namespace screens {

// The link's write queue CodaMessaggi: entries 0..120, the code -1 marking the end.
kline::ListaRichieste &codaMessaggi();

// What the builders need of the link: the answer time-out's enabled state and the one
// pending request. The link's own is used unless a test installs another (screens/Prove.h).
class ServiziCoda
{
public:
    virtual ~ServiziCoda() = default;
    virtual bool TimeOutAttivo() const = 0;
    virtual void AbilitoTimeOut(bool attivo) = 0;
    virtual void ImpostoMessaggioDifferito(const QByteArray &payload, int codice, int timeOutMs, int intervalloMs) = 0;

    // ImpostoMessaggioDifferito, counted: how many lists the screens have handed over so far,
    // so that a leaving knows whether its write went.
    void Avvio(const QByteArray &payload, int codice, int timeOutMs, int intervalloMs)
    {
        ImpostoMessaggioDifferito(payload, codice, timeOutMs, intervalloMs);
        ++avviate_;
    }
    int Avviate() const { return avviate_; }

private:
    int avviate_ = 0;
};
ServiziCoda &serviziCoda();

constexpr int TimeOutScrittura = 2000;
constexpr int IntervalloInvio = 100;

// Puts one write payload into entry indice (0..119) of the queue and the end mark into
// indice + 1, the answer time-out held off meanwhile and given back its state; unless
// nonAvvio, the queue starts from entry 0 (100 ms send interval). An index outside the queue
// throws std::out_of_range.
void AccodoScrittura(const QByteArray &payload, int indice, bool nonAvvio, int codice);

// The single start read of a calibration screen: the list (the queue unless another is given)
// emptied, 0x21 + lid in entry 0 with its code and a 2000 ms time-out, the end mark in entry 1,
// the position at 0.
void PreparoLetturaCoda(std::uint8_t lid, int codice, kline::ListaRichieste &coda = codaMessaggi());
// Entry 0 of the list (the queue unless another is given) handed to the link with a 100 ms send
// interval; a payload the link cannot frame sends nothing, and the screen goes on showing its
// working files.
void AvvioCoda(const kline::ListaRichieste &coda = codaMessaggi());

} // namespace screens
