/*
 * Fills the link's request list and starts it through a ServiziCoda, the link's own unless another
 * has been set. Several writes are stacked by calling AccodoScrittura with nonAvvio and rising
 * indexes, the last call starting them. PreparoLetturaCoda and AvvioCoda split filling and
 * starting, on a list the caller passes.
 */
#include "screens/CodaScritture.h"
#include "screens/Prove.h"

#include "kline/Collegamento.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"

#include <stdexcept>

namespace screens {

namespace {

class ServiziLink final : public ServiziCoda
{
public:
    bool TimeOutAttivo() const override { return kline::stato().TimeOutReq.enabled(); }
    void AbilitoTimeOut(bool attivo) override { kline::stato().TimeOutReq.setEnabled(attivo); }
    void ImpostoMessaggioDifferito(const QByteArray &payload, int codice, int timeOutMs, int intervalloMs) override
    {
        kline::ImpostoMessaggioDifferito(payload, codice, timeOutMs, intervalloMs);
    }
};

ServiziLink serviziLink;
ServiziCoda *servizi = nullptr;

} // namespace

void AccodoScrittura(const QByteArray &payload, int indice, bool nonAvvio, int codice)
{
    // The last slot is refused because the -1 after the entry needs indice + 1: with 10 slots, 8
    // is the highest index taken.
    if (indice < 0 || indice >= kline::NumeroVociLista - 1)
        throw std::out_of_range("write queue index out of range");
    kline::ListaRichieste &coda = codaMessaggi();
    ServiziCoda &s = serviziCoda();
    const bool attivo = s.TimeOutAttivo();
    // Off while the slot is rewritten, then put back as it was found, before the early return too.
    s.AbilitoTimeOut(false);
    const auto k = std::size_t(indice);
    coda.MessaggioLista[k] = payload;
    coda.CodiceLista[k] = codice;
    coda.TimeOutLista[k] = TimeOutScrittura;
    // Ends the list after this entry, and so cuts off an entry already there: filling slot 0 after
    // slot 1 loses slot 1.
    coda.CodiceLista[k + 1] = -1;
    s.AbilitoTimeOut(attivo);
    if (nonAvvio)
        return;
    // The start is from slot 0, whatever indice was. An exception from Avvio reaches the caller
    // here, unlike in AvvioCoda.
    coda.PosizioneLista = 0;
    s.Avvio(coda.MessaggioLista[0], coda.CodiceLista[0], coda.TimeOutLista[0], IntervalloInvio);
}

void PreparoLetturaCoda(std::uint8_t lid, int codice, kline::ListaRichieste &coda)
{
    coda.Svuoto();
    coda.PosizioneLista = 0;
    coda.MessaggioLista[0] = kline::RichiestaLettura(lid);
    coda.TimeOutLista[0] = TimeOutScrittura;
    coda.CodiceLista[0] = codice;
    coda.CodiceLista[1] = -1;
}

void AvvioCoda(const kline::ListaRichieste &coda)
{
    try {
        serviziCoda().Avvio(coda.MessaggioLista[0], coda.CodiceLista[0], coda.TimeOutLista[0], IntervalloInvio);
    } catch (const std::exception &) {
        // Nothing is stored for a payload that cannot be framed.
    }
}

kline::ListaRichieste &codaMessaggi()
{
    return kline::stato().CodaMessaggi;
}

void prove::ImpostoServiziCoda(ServiziCoda *s)
{
    // The pointer is kept without ownership, so the object must outlive its use; null brings the
    // link's own services back.
    servizi = s;
}

ServiziCoda &serviziCoda()
{
    return servizi ? *servizi : serviziLink;
}

} // namespace screens
