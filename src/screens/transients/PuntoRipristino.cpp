/*
 * Keeps a copy of the transient values and puts it back, driven by the two buttons of the frame.
 * The values themselves live in ecu::parametri(), so both routines only choose what to copy and
 * then bring the controls into line. RIPRISTINA is enabled after a keep that succeeded.
 */
#include "screens/transients/PuntoRipristino.h"

#include "ecu/Parametri.h"
#include "ecu/transients/RipristinoTransitori.h"
#include "screens/transients/VisualizzoTranRil.h"
#include "shell/Stato.h"

namespace screens {

namespace {

bool ModelloFilm()
{
    return shell::edizione().EdizioneV93M;
}

} // namespace

bool MemorizzoTranRil(TelaioTranRil &t)
{
    // The four tabs of the family: 2 to 5 with the film model, otherwise 0 to 3.
    const int prima = ModelloFilm() ? TelaioTranRil::SchedaRitorno : TelaioTranRil::SchedaTransitori;
    bool abilitata = false;
    for (int i = prima; i < prima + 4; ++i)
        abilitata |= t.Cartelle.TabEnabled(i);
    if (!abilitata)
        return false;
    ecu::MemorizzoRipristinoTranRil(ecu::parametri(), {t.ConStrategiaOL(), TelaioTranRil::Colonne});
    return true;
}

void RipristinoTranRil(TelaioTranRil &t)
{
    // The column count is read before the display routine runs, as that one works from the
    // restored values.
    ecu::RipristinoValoriTranRil(ecu::parametri(), {t.ConStrategiaOL(), t.Transit.Cols()});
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
