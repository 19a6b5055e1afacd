#include "screens/installation/ScrittureImpianto.h"

#include "ecu/Parametri.h"
#include "ecu/installation/Installazione.h"
#include "link/Collegamento.h"
#include "link/StatoLink.h"
#include "screens/installation/Impianto.h"
#include "shell/Conversioni.h"

#include <cmath>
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

// A value goes out only when its word carries it back: the ECU would read anything else
// as another number (40000 rpm as -25536), so that is an error here, not bytes on the wire.
void Aggiungo(QByteArray &payload, double valore, const ecu::ParametroCentralina &r, bool senzaSegno = false)
{
    const double intero = shell::Arrotondo(valore, 0);
    const Intervallo parola = IntervalloParola(r.NumByte, senzaSegno);
    if (!std::isfinite(intero) || !parola.Contiene(intero))
        throw ValoreFuoriParola(payload.size() < 2 ? 0 : std::uint8_t(payload[1]), valore);
    // A negative 16-bit value is made unsigned first; the bytes are the same.
    const double v = r.NumByte == 2 ? shell::ConvertoSenzaSegno16(intero) : intero;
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
    s.Avvio(coda.MessaggioLista[0], coda.CodiceLista[0], coda.TimeOutLista[0], IntervalloInvio);
}

ValoreFuoriParola::ValoreFuoriParola(std::uint8_t lid, double valore)
    : ecu::ErroreValore("value " + std::to_string(valore) + " does not fit its word in set 0x"
                       + QByteArray::number(lid, 16).toUpper().toStdString()),
      lid_(lid)
{
}

void PreparoLetturaCoda(std::uint8_t lid, int codice, kline::ListaRichieste &coda)
{
    coda.Svuoto();
    coda.PosizioneLista = 0;
    coda.MessaggioLista[0] = QByteArray(1, char(0x21)) + char(lid);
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
    for (int i = 0; i < ecu::NumeroLimiti; ++i) {
        const auto &r = p.LimitiTPS[std::size_t(i)];
        Aggiungo(b, ecu::TPSDaScrivere(i, Copia(r, copia)), r);
    }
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
        if (ecu::CampoMillisecondi(campo))
            Aggiungo(b, double(ecu::TickDaScrivere(campo, v)), r, true);
        else
            Aggiungo(b, v, r, campo == ecu::CampoPhi);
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
