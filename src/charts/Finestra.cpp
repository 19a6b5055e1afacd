/*
 * Moves the chart window on by whole divisions and re-fits display ranges to the samples inside
 * it. The chart record and the test message share one walk over the ring of recent samples; each
 * passes a function that tells which channel's range a slot feeds. The walk updates the observed
 * ranges first, and the display ranges are then recomputed from them.
 */
#include "charts/Finestra.h"

#include "ecu/Stato.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "shell/Conversioni.h"

#include <cmath>
#include <limits>
#include <optional>

namespace charts {

namespace {

using ecu::IntervalloCanale;
using ecu::statoLive;

// Comes before each conversion to std::int32_t, which is undefined for a value out of range; NaN
// and infinities fail too.
bool Intero32(double valore)
{
    return std::isfinite(valore) && valore >= std::numeric_limits<std::int32_t>::min()
           && valore <= std::numeric_limits<std::int32_t>::max();
}

void RicalcoloSeDiverso(const IntervalloCanale &r)
{
    if (r.minimoDati != r.minimoScala || r.massimoDati != r.massimoScala)
        ecu::CalcoloScala(r);
}

// The observed ranges over the window from sample `inizio`: intervalloDi(slot) gives the
// range fields of the channel a selection slot feeds, none for a slot without one.
template <class IntervalloDiSlot>
void RiadattoAllaFinestra(double inizio, IntervalloDiSlot intervalloDi)
{
    ecu::StatoLive &l = statoLive();
    std::array<bool, ecu::NumeroSlotLive> primo;
    primo.fill(true);
    ecu::PercorroAnello(ecu::NumeroCampioniRecenti, l.IndiceCampioniRecenti, [&](int i) {
        const ecu::CampioneLive &campione = l.CampioniRecenti.at(std::size_t(i));
        if (campione.Campione == 0)
            return false;
        if (campione.Campione < 0)
            return true;
        // Samples come newest first, so the first one before the window ends the walk. One exactly
        // at the start still counts.
        if (inizio > ecu::PosizioneCampione(campione.Tempo))
            return false;
        for (int s = 0; s < ecu::NumeroSlotLive; ++s) {
            const QString &testo = campione.Dato[std::size_t(s)];
            const std::optional<IntervalloCanale> r = intervalloDi(s);
            // A text that is no number leaves the slot's range as it was.
            if (r && ecu::TestoNumerico(testo))
                ecu::AccumuloDati(r->minimoDati, r->massimoDati, shell::ConvertoTestoInNumero(testo),
                                  primo[std::size_t(s)]);
        }
        return true;
    });
}

// The name alone decides here; Memorizzato plays no part, so a channel that is not recorded is
// fitted too.
bool ProvaInUso(int canale)
{
    return !statoLive().CanaliProva.at(std::size_t(canale)).Nome.trimmed().isEmpty();
}

} // namespace

bool CalcoloScorrimento(double campione, double minimo, double massimo, int tacche, std::int32_t &inizio)
{
    if (tacche == 0)
        return true;
    const double ampiezza = massimo - minimo;
    // A range of 25 in 10 divisions gives 2.5, rounded to 2. With minimo 0 and campione 25 the
    // window then ends at 2 x 13 = 26 and starts at 1.
    const double passo = std::nearbyint(ampiezza / tacche);
    // A range of 4 in 10 divisions rounds to 0 and would be divided by below.
    if (passo == 0 || !Intero32(passo))
        return true;
    const double nuovo = std::nearbyint(passo * (std::floor(campione / passo) + 1) - ampiezza);
    if (!Intero32(nuovo))
        return true;
    inizio = std::int32_t(nuovo);
    return false;
}

void CalcoloScalaAutomatica()
{
    ecu::StatoLive &l = statoLive();
    if (l.IndiceCampioniRecenti < 0)
        return;
    auto &catalogo = l.CatalogoCanali;
    const double inizio = l.InizioFinestra + catalogo[ecu::Canale::CAMPIONI].MinimoScala;
    RiadattoAllaFinestra(inizio, [&](int s) -> std::optional<IntervalloCanale> {
        const int c = ecu::stato().CanaliSelezionati.at(std::size_t(s)).Canale;
        if (c < 0 || c >= ecu::NumeroCanaliCatalogo)
            return std::nullopt;
        return ecu::IntervalloDi(catalogo[std::size_t(c)]);
    });
    // Goes through the catalogue channels before the sample axis, selected or not. The axis keeps
    // its scale, whose minimum places the window start.
    for (int c = 0; c < ecu::Canale::CAMPIONI; ++c)
        RicalcoloSeDiverso(ecu::IntervalloDi(catalogo[std::size_t(c)]));
}

void CalcoloScalaAutomaticaProva()
{
    ecu::StatoLive &l = statoLive();
    if (l.IndiceCampioniRecenti < 0)
        return;
    auto &canali = l.CanaliProva;
    // Slot and user channel share the same index here, with no selection in between.
    RiadattoAllaFinestra(l.InizioFinestra + l.AsseCampioniProva.Minimo, [&](int s) -> std::optional<IntervalloCanale> {
        if (!ProvaInUso(s))
            return std::nullopt;
        return ecu::IntervalloDi(canali[std::size_t(s)]);
    });
    for (int s = 0; s < ecu::NumeroSlotLive; ++s) {
        if (ProvaInUso(s))
            RicalcoloSeDiverso(ecu::IntervalloDi(canali[std::size_t(s)]));
    }
}

} // namespace charts
