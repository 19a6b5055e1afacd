/*
 * Turns the status answer into state words and derives from them what the screens may show or
 * allow. The registered handler stores the words in the sample being filled, passes them to the
 * screen in front and then permits sending again; the remaining functions only compute from their
 * arguments.
 */
#include "ecu/StatoCentralina.h"

#include "ecu/Stato.h"
#include "ecu/Videata.h"

#include <algorithm>

namespace ecu {

void DecodificoStatoCentralina(const Risposta &risposta, ParoleStato &stato)
{
    // A short answer does not throw: missing bytes become 0. With 5 bytes, words 0 to 2 are read
    // and the rest are zeroed.
    for (int i = 0; i < NumeroByteStato; ++i)
        stato[std::size_t(i)] = std::int16_t(3 + i <= risposta.Lunghezza() ? risposta.Byte(3 + i) : 0);
}

void RegistroBraccioStato(RegistroBracci &registro)
{
    registro.Registro(LidStatoCentralina, [](const Risposta &risposta) {
        ServiziRichieste &r = richieste();
        r.FermoTimeOut();
        r.MostroCollegato();
        ParoleStato &parole = stato().DatiTempoReale[0].Stato;
        DecodificoStatoCentralina(risposta, parole);
        videataInFronte().StatoCentralina(parole);
        r.ImpostoPossoInviare(true);
        return Esito::Gestita;
    });
}

bool AcquisizioneSerbatoioAbilitata(const ParoleStato &stato, bool modello93)
{
    return !modello93 || (stato[1] & 1) != 0;
}

std::array<std::optional<bool>, 8> ColoriCilindri(const ParoleStato &stato, int numeroIniettori)
{
    std::array<std::optional<bool>, 8> colori{};
    const int n = std::clamp(numeroIniettori, 0, 8);
    // Entries from n on stay empty, which differs from false. With stato[5] = 5 and n = 4 the
    // result is true, false, true, false, then four empty.
    for (int i = 0; i < n; ++i)
        colori[std::size_t(i)] = (stato[5] >> i & 1) != 0;
    return colori;
}

EffettiGiri EffettiStatoGiri(const ParoleStato &stato, const CondizioniGiri &c)
{
    EffettiGiri e;
    const bool motoreFermo = stato[0] == 0;
    auto blocco = [&e] {
        e.Avviso = true;
        e.ControlliImpostazione = false;
        e.AbilDiagnosi = false;
    };
    if (motoreFermo)
        blocco();
    e.TastoTarGiri = !motoreFermo;
    // This bit outranks the conditions below: the block stands, yet TastoTarGiri is on even with
    // word 0 at 0.
    if ((stato[1] & 1) != 0) {
        blocco();
        e.TastoTarGiri = true;
        return e;
    }
    if (c.guidata && motoreFermo)
        return e;
    if (c.sensoreGiriConfigurato && c.segnaleGiri)
        e.Avviso = false;
    if (!c.opzioneSceltaGiri) {
        e.Avanzate = false;
        return e;
    }
    e.ControlliImpostazione = true;
    e.AbilDiagnosi = c.kpw && (c.sorgenteGiri == 1 || c.sorgenteGiri == 2);
    // Also lifts the warning blocco set for a stopped engine when the procedure is not guided.
    e.Avviso = false;
    if (!c.guidata)
        e.Avanzate = !c.boxTaraturaAbilitato;
    return e;
}

bool LetturaImmagineConsentita(const ParoleStato &stato, bool modello93)
{
    return !modello93 || stato[0] == 0 || (stato[1] & 1) == 0;
}

bool SalvataggioConsentito(const ParoleStato &stato, bool modello93)
{
    return !modello93 || stato[0] <= 1;
}

} // namespace ecu
