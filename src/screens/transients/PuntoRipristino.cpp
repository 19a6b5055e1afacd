#include "screens/transients/PuntoRipristino.h"

#include "ecu/Parametri.h"
#include "link/StatoLink.h"
#include "screens/transients/VisualizzoTranRil.h"
#include "shell/Stato.h"

namespace screens {

namespace {

using ecu::ParametroEsteso;

constexpr int ScalariClassici[] = {0, 2, 3, 4, 5, 7, 8, 9};

bool ModelloFilm()
{
    return shell::edizione().EdizioneV93M;
}

bool Ritorno(const ecu::Parametri &p)
{
    return p.SegnaleGiriTranRil.Valore == 1.0;
}

bool FreddoInUso(const TelaioTranRil &t)
{
    return !t.ConStrategiaOL() || ModelloFilm() || kline::stato().VersioneSoftware > 8;
}

// Walks every value of the restore point: each record with the number of its elements to take
// (the classic grids by the columns given), and the cold start.
template <class Record, class Freddo>
void Valori(const TelaioTranRil &t, ecu::Parametri &p, int colonneClassiche, Record record, Freddo freddo)
{
    auto gruppo = [&](auto &valori, int n) {
        for (int i = 0; i < n; ++i)
            record(valori[std::size_t(i)]);
    };
    if (ModelloFilm()) {
        gruppo(p.ParametriTR, int(p.ParametriTR.size()));
        if (t.ConStrategiaOL()) {
            record(p.AbilStrategiaOL);
            gruppo(p.ParametriOL, int(p.ParametriOL.size()));
            record(p.DeltaOL);
        }
    } else {
        gruppo(p.SoglieTransitori, colonneClassiche);
        gruppo(p.PortateTransitori, colonneClassiche);
        gruppo(p.SoglieRilasci, colonneClassiche);
        gruppo(p.PortateRilasci, colonneClassiche);
        for (int k : ScalariClassici)
            record(p.SoglieTranRil[std::size_t(k)]);
    }
    if (Ritorno(p))
        gruppo(p.DatiRitorno, int(p.DatiRitorno.size()));
    if (FreddoInUso(t)) {
        freddo(p.DatiFreddo);
        record(p.SoglieTranRil[10]);
    }
}

} // namespace

bool MemorizzoTranRil(TelaioTranRil &t)
{
    const int prima = ModelloFilm() ? TelaioTranRil::SchedaRitorno : TelaioTranRil::SchedaTransitori;
    bool abilitata = false;
    for (int i = prima; i < prima + 4; ++i)
        abilitata |= t.Cartelle.TabEnabled(i);
    if (!abilitata)
        return false;
    Valori(t, ecu::parametri(), TelaioTranRil::Colonne, [](ParametroEsteso &r) { r.ValoreMemorizzato = r.Valore; },
           [](ecu::ValoriFreddo &f) { f.ValoreMemorizzato = f.Valore; });
    return true;
}

void RipristinoTranRil(TelaioTranRil &t)
{
    Valori(t, ecu::parametri(), t.Transit.Cols(), [](ParametroEsteso &r) { r.Valore = r.ValoreMemorizzato; },
           [](ecu::ValoriFreddo &f) { f.Valore = f.ValoreMemorizzato; });
    const int cartella = t.Cartelle.Tab();
    const bool memorizza = t.SalvaConf.Enabled(), ripristina = t.Ripristina.Enabled();
    VisualizzoDatiTranRil(t);
    t.SalvaConf.setEnabled(memorizza);
    t.Ripristina.setEnabled(ripristina);
    t.Cartelle.setTab(cartella);
}

void ImpostoPuntoRipristino(TelaioTranRil &t, std::function<void()> dopoRipristino)
{
    auto fuoco = [](platform::CommandButton &b) {
        b.setFocus(Qt::OtherFocusReason);
        return b.hasFocus();
    };
    t.SalvaConf.Click = [&t, fuoco] {
        if (fuoco(t.SalvaConf) && MemorizzoTranRil(t))
            t.Ripristina.setEnabled(true);
    };
    t.Ripristina.Click = [&t, fuoco, dopo = std::move(dopoRipristino)] {
        if (!fuoco(t.Ripristina))
            return;
        RipristinoTranRil(t);
        if (dopo)
            dopo();
    };
}

} // namespace screens
