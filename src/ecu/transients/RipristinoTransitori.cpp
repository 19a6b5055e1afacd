/*
 * Copies a selection of transient values into their restore copy or back again. One walk, Valori,
 * decides which values take part and hands each to a callback, so storing and restoring differ
 * only in the direction of the assignment. They cover the same values only while the edition, the
 * changeover flag, the software version and the extent passed in are the same for both calls.
 */
#include "ecu/transients/RipristinoTransitori.h"

#include "kline/StatoLink.h"
#include "shell/Stato.h"

namespace ecu {

namespace {

constexpr int ScalariClassici[] = {0, 2, 3, 4, 5, 7, 8, 9};

bool ModelloFilm()
{
    return shell::edizione().EdizioneV93M;
}

bool Ritorno(const Parametri &p)
{
    return p.SegnaleGiriTranRil.Valore == 1.0;
}

bool FreddoInUso(const EstensioneRipristino &e)
{
    // Without the open-loop strategy the first test settles it, and the ECU's version is not
    // consulted.
    return !e.conStrategiaOL || ModelloFilm() || kline::stato().VersioneSoftware > 8;
}

// Walks every value of the restore point: each record with the number of its elements to take
// (the classic grids by the columns given), and the cold start.
template <class Record, class Freddo>
void Valori(Parametri &p, const EstensioneRipristino &e, Record record, Freddo freddo)
{
    // The index is not checked, so colonne must not exceed the 16 elements of the classic vectors;
    // zero takes none.
    auto gruppo = [&](auto &valori, int n) {
        for (int i = 0; i < n; ++i)
            record(valori[std::size_t(i)]);
    };
    if (ModelloFilm()) {
        gruppo(p.ParametriTR, int(p.ParametriTR.size()));
        if (e.conStrategiaOL) {
            record(p.AbilStrategiaOL);
            gruppo(p.ParametriOL, int(p.ParametriOL.size()));
            record(p.DeltaOL);
        }
    } else {
        gruppo(p.SoglieTransitori, e.colonne);
        gruppo(p.PortateTransitori, e.colonne);
        gruppo(p.SoglieRilasci, e.colonne);
        gruppo(p.PortateRilasci, e.colonne);
        for (int k : ScalariClassici)
            record(p.SoglieTranRil[std::size_t(k)]);
    }
    if (Ritorno(p))
        gruppo(p.DatiRitorno, int(p.DatiRitorno.size()));
    if (FreddoInUso(e)) {
        freddo(p.DatiFreddo);
        record(p.SoglieTranRil[10]);
    }
}

} // namespace

void MemorizzoRipristinoTranRil(Parametri &p, const EstensioneRipristino &estensione)
{
    Valori(p, estensione, [](ParametroEsteso &r) { r.ValoreMemorizzato = r.Valore; },
           [](ValoriFreddo &f) { f.ValoreMemorizzato = f.Valore; });
}

void RipristinoValoriTranRil(Parametri &p, const EstensioneRipristino &estensione)
{
    Valori(p, estensione, [](ParametroEsteso &r) { r.Valore = r.ValoreMemorizzato; },
           [](ValoriFreddo &f) { f.Valore = f.ValoreMemorizzato; });
}

} // namespace ecu
