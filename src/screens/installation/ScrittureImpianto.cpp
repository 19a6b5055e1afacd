/*
 * Builds the write requests for the breakpoint, installation and injector sets and queues them.
 * Each payload starts with the header from Intestazione, then Aggiungo appends one field after
 * another, so the order of the calls is the layout the ECU receives. A value that does not fit its
 * word throws ValoreFuoriParola, and as the Mando functions complete the payload before
 * AccodoScrittura is called, nothing of that set is queued.
 */
#include "screens/installation/ScrittureImpianto.h"

#include "ecu/Parametri.h"
#include "ecu/installation/Installazione.h"
#include "kline/Servizi.h"
#include "screens/installation/Impianto.h"
#include "shell/Conversioni.h"

#include <cmath>

namespace screens {

namespace {

// Only 1 selects the saved value; any other number takes the current one.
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
    // NaN and infinity are refused as well as values out of range. The error names the set by the
    // payload's second byte, or 0 when the payload is too short to have one.
    if (!std::isfinite(intero) || !parola.Contiene(intero))
        throw ValoreFuoriParola(payload.size() < 2 ? 0 : std::uint8_t(payload[1]), valore);
    // A negative 16-bit value is made unsigned first; the bytes are the same.
    const double v = r.NumByte == 2 ? shell::ConvertoSenzaSegno16(intero) : intero;
    payload += shell::ConvertoNumeroInByte(v, r.NumByte, 0);
}

QByteArray Intestazione(std::uint8_t lid)
{
    return kline::RichiestaScrittura(lid);
}

} // namespace

ValoreFuoriParola::ValoreFuoriParola(std::uint8_t lid, double valore)
    : ecu::ErroreValore("value " + std::to_string(valore) + " does not fit its word in set 0x"
                       + QByteArray::number(lid, 16).toUpper().toStdString()),
      lid_(lid)
{
}

QByteArray PayloadLimiti(int copia)
{
    const ecu::Parametri &p = ecu::parametri();
    QByteArray b = Intestazione(ecu::LidLimiti);
    for (const auto &r : p.LimitiGiri)
        Aggiungo(b, Copia(r, copia), r);
    for (const auto &r : p.LimitiMAP)
        Aggiungo(b, Copia(r, copia), r);
    // Counts by index because TPSDaScrivere needs the breakpoint's position as well as its value.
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
    // Phi is the last field, so a set without it is one field shorter and the others keep their
    // places.
    const int ultimo = ecu::installazione().PhiPresente ? ecu::CampoPhi : ecu::CampoPhi - 1;
    for (int campo = 0; campo <= ultimo; ++campo) {
        const auto &r = p.ParametriIniettore[std::size_t(campo)];
        const double v = Copia(r, copia);
        // Ticks go out unsigned: in a two-byte word 40000 passes here, where the signed range
        // would refuse it.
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
