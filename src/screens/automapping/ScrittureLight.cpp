/*
 * Builds the requests of the light mapping and queues them: the live reads polled in turn, the
 * opening reads, and the writes of the line and the correction factor. Write payloads are built
 * from ecu::parametri() at the moment of the call, so a value must be changed there before its
 * write is queued. The MAP sensor bit works this way: it is changed in the shared configuration,
 * then the line write is built.
 */
#include "screens/automapping/ScrittureLight.h"

#include "ecu/Parametri.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/automapping/DatiLight.h"
#include "ecu/automapping/StatoLight.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "screens/CodaScritture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace screens {

namespace {

constexpr int IntervalloLiveLight = 250;    // ms between the periodic live reads

ecu::ParametroCentralina &ConfigSensori()
{
    return ecu::parametri().ParametriLight[ecu::SlotLight::ConfigSensori];
}

double ConBitMAP(double config, bool presente)
{
    const auto v = std::llround(config);
    // The constant is widened to 64 bits before it is inverted, so the mask leaves the higher bits
    // alone.
    return double(presente ? v | ecu::BitSensoreMAP : v & ~std::int64_t(ecu::BitSensoreMAP));
}

// The bit set or cleared for the writes that scrittura queues; put back when they throw.
template <typename F>
void ConBitMAPProvvisorio(bool presente, F scrittura)
{
    ecu::ParametroCentralina &config = ConfigSensori();
    const double prima = config.Valore;
    config.Valore = ConBitMAP(prima, presente);
    try {
        scrittura();
    } catch (...) {
        // The value from before the rounding goes back and the exception continues to the caller;
        // without a throw the new bit stays.
        config.Valore = prima;
        throw;
    }
}

} // namespace

void AvvioLiveLight()
{
    kline::StatoLink &l = kline::stato();
    // Emptied first, so no request set earlier stays in the cycle.
    l.MessaggiCiclici.fill({});
    l.MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaLettura(0xA8));
    l.MessaggiCiclici[1] = kline::CreoTrama(kline::RichiestaLettura(0xA9));
    l.PosCiclico = 0;
    l.IntervalloCiclico = IntervalloLiveLight;
    l.TimeOutCiclico = TimeOutScrittura;
}

void AvvioLettureMappaLight()
{
    kline::StatoLink &l = kline::stato();
    AvvioLiveLight();
    l.CodaMessaggi.Fermo();

    constexpr int codice = ecu::CodiceLight::LetturaMappaLight;
    kline::ListaRichieste &letture = l.SequenzaMessaggi;
    PreparoLetturaCoda(ecu::LidLight, codice, letture);
    // The line read prepared in slot 0 is copied to slot 1 before slot 0 is overwritten, which
    // puts the 0xBC request ahead of it.
    letture.MessaggioLista[1] = letture.MessaggioLista[0];
    letture.MessaggioLista[0] = kline::RichiestaLettura(0xBC, 0x40);
    letture.CodiceLista[1] = codice;
    letture.TimeOutLista[1] = TimeOutScrittura;
    letture.CodiceLista[2] = -1;
    AvvioCoda(letture);
}

void MandoParametriLight(bool correnti, int indice, int codice)
{
    AccodoScrittura(ecu::PayloadParametriLight(ecu::parametri(), correnti), indice, true, codice);
}

void MandoCorrezioneLight(int fase, int codice, double valore)
{
    // Both built first: a value refused leaves the queue and the run as they were.
    const QByteArray correzione = ecu::PayloadCorrezioneLight(valore);
    const QByteArray linea = ecu::PayloadParametriLight(ecu::parametri(), true);
    AccodoScrittura(correzione, 0, true, codice);
    AccodoScrittura(linea, 1, false, codice);
    ecu::StatoLight &s = ecu::statoLight();
    // The factor as computed, within the range the write holds it to (the wire rounds it).
    s.FattoreCorrezioneLight = std::clamp(valore, ecu::FattoreMinimo, ecu::FattoreMassimo);
    s.FaseLight = fase;
    s.TempoFase = -1.0;
}

void MandoUscitaLight(bool tengo)
{
    constexpr int codice = ecu::CodiceLight::UscitaMappaLight;
    if (tengo) {
        AccodoScrittura(ecu::PayloadParametriLight(ecu::parametri(), true), 0, false, codice);
        return;
    }
    // When the line is not kept, factor 1024 goes first and the saved line second; both are built
    // before either is queued, so a failed build queues neither.
    const QByteArray correzione = ecu::PayloadCorrezioneLight(1024.0);
    const QByteArray salvata = ecu::PayloadParametriLight(ecu::parametri(), false);
    AccodoScrittura(correzione, 0, true, codice);
    AccodoScrittura(salvata, 1, false, codice);
}

void DichiaroSensoreMAPLight()
{
    ConBitMAPProvvisorio(true, [] {
        AccodoScrittura(ecu::PayloadParametriLight(ecu::parametri(), true), 0, false,
                        ecu::CodiceLight::AvvioMappaLight);
    });
}

void RitiroSensoreMAPLight(bool tengo)
{
    ConBitMAPProvvisorio(false, [tengo] { MandoUscitaLight(tengo); });
}

bool SensoreMAPDichiaratoLight()
{
    const ecu::ParametroCentralina &config = ConfigSensori();
    const auto bit = [](double v) { return (std::llround(v) & ecu::BitSensoreMAP) != 0; };
    // True for a difference in either direction: with the bit set in both values, or clear in
    // both, the answer is false whatever the other bits hold.
    return bit(config.Valore) != bit(config.ValoreSalvato);
}

} // namespace screens
