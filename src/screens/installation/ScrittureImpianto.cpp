#include "screens/installation/ScrittureImpianto.h"

#include "ecu/Parametri.h"
#include "ecu/installazione/Installazione.h"
#include "link/Collegamento.h"
#include "link/StatoLink.h"
#include "screens/installation/Impianto.h"
#include "shell/Conversioni.h"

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

double Copia(const ecu::ParametroCentralina &r, int copia)
{
    return copia == 1 ? r.ValoreSalvato : r.Valore;
}

void Aggiungo(QByteArray &payload, double valore, const ecu::ParametroCentralina &r)
{
    // A negative 16-bit value is made unsigned first; the bytes are the same.
    const double v = r.NumByte == 2 ? shell::ConvertoSenzaSegno16(valore) : valore;
    payload += shell::ConvertoNumeroInByte(v, r.NumByte, 0);
}

QByteArray Intestazione(std::uint8_t lid)
{
    QByteArray b;
    b += char(0x3B);
    b += char(lid);
    return b;
}

} // namespace

void AccodoScrittura(const QByteArray &payload, int indice, bool nonAvvio, int codice)
{
    if (indice < 0 || indice >= kline::NumeroVociLista - 1)
        throw std::out_of_range("write queue index out of range");
    kline::ListaRichieste &coda = codaMessaggi();
    ServiziCoda &s = serviziCoda();
    const bool attivo = s.TimeOutAttivo();
    s.AbilitoTimeOut(false);
    const auto k = std::size_t(indice);
    coda.MessaggioLista[k] = payload;
    coda.CodiceLista[k] = codice;
    coda.TimeOutLista[k] = TimeOutScrittura;
    coda.CodiceLista[k + 1] = -1;
    s.AbilitoTimeOut(attivo);
    if (nonAvvio)
        return;
    coda.PosizioneLista = 0;
    s.ImpostoMessaggioDifferito(coda.MessaggioLista[0], coda.CodiceLista[0], coda.TimeOutLista[0], IntervalloInvio);
}

kline::ListaRichieste &codaMessaggi()
{
    return kline::stato().CodaMessaggi;
}

void ImpostoServiziCoda(ServiziCoda *s)
{
    servizi = s;
}

ServiziCoda &serviziCoda()
{
    return servizi ? *servizi : serviziLink;
}

QByteArray PayloadLimiti(int copia)
{
    const ecu::Parametri &p = ecu::parametri();
    QByteArray b = Intestazione(ecu::LidLimiti);
    for (const auto &r : p.LimitiGiri)
        Aggiungo(b, Copia(r, copia), r);
    for (const auto &r : p.LimitiMAP)
        Aggiungo(b, Copia(r, copia), r);
    for (const auto &r : p.LimitiTPS)
        Aggiungo(b, shell::ConvertoPercInTPS(Copia(r, copia)), r);
    return b;
}

QByteArray PayloadImpianto(int copia)
{
    const ecu::Parametri &p = ecu::parametri();
    QByteArray b = Intestazione(ecu::LidImpianto);
    for (const VoceImpianto &v : VociImpianto())
        Aggiungo(b, Copia(p.*v.record, copia), p.*v.record);
    return b;
}

QByteArray PayloadIniettori(int copia)
{
    const ecu::Parametri &p = ecu::parametri();
    QByteArray b = Intestazione(ecu::LidIniettori);
    const int ultimo = ecu::installazione().PhiPresente ? ecu::CampoPhi : ecu::CampoPhi - 1;
    for (int campo = 0; campo <= ultimo; ++campo) {
        const auto &r = p.ParametriIniettore[std::size_t(campo)];
        const double v = Copia(r, copia);
        Aggiungo(b, ecu::CampoMillisecondi(campo) ? double(ecu::TickDaScrivere(campo, v)) : v, r);
    }
    return b;
}

void MandoLimiti(int copia, int indice, bool nonAvvio, int codice)
{
    AccodoScrittura(PayloadLimiti(copia), indice, nonAvvio, codice);
}

void MandoParametriImpianto(int copia, int indice, bool nonAvvio, int codice)
{
    AccodoScrittura(PayloadImpianto(copia), indice, nonAvvio, codice);
}

void MandoParametriIniettore(int copia, int indice, bool nonAvvio, int codice)
{
    AccodoScrittura(PayloadIniettori(copia), indice, nonAvvio, codice);
}

} // namespace screens
