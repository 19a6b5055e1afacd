/*
 * Turns the live texts and numbers of the light ECU quantities into ready field contents, with
 * colours where a threshold or state decides them. The builders only read, and each returns a
 * fresh structure for the caller to put on its screen. The changeover cell is the exception: it
 * compares the current state with a stored previous text and updates that text, so calling it has
 * an effect on the next call.
 */
#include "screens/automapping/DatiLiveLight.h"

#include "ecu/Parametri.h"
#include "ecu/automapping/DatiLight.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/live/TestiLive.h"
#include "platform/forms/NumberFormat.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <cmath>

namespace screens {

namespace {

namespace G = ecu::GrandezzaLight;
namespace S = ecu::SlotLight;

using ecu::NumeroLight;

QString Testo(int q)
{
    return ecu::TestoLight(q).trimmed();
}

// An injection time in ms, "#0.00".
QString Millisecondi(int q)
{
    // A quantity that is not a number shows its own text rather than a false 0.00.
    const std::optional<double> tick = NumeroLight(q);
    return tick ? platform::formatNumber(shell::ConvertoTickInMs(*tick), u"#0.00") : Testo(q);
}

double Soglia(int slot)
{
    return ecu::parametri().ParametriLight[std::size_t(slot)].Valore;
}

ColoreCampo VerdeSe(bool verde)
{
    return {verde ? platform::colour::Green : platform::colour::Red, std::nullopt};
}

// The text of quantity q, coloured by colore(number) when it is a number.
template <class Colore>
CampoLight Campo(int q, Colore colore)
{
    // Without a number the text is still shown but no colour is set.
    CampoLight c{Testo(q), std::nullopt};
    if (const std::optional<double> n = NumeroLight(q))
        c.colore = colore(*n);
    return c;
}

} // namespace

DatiA8MappaLight DatiA8PerMappaLight()
{
    DatiA8MappaLight d;
    d.DatoDC[0] = Testo(G::Giri);
    d.DatoDC[1] = Millisecondi(G::TempoBenzina);
    d.DatoDC[2] = Testo(G::DutyBenzina);
    d.DatoDC[3] = Testo(G::MAP);
    d.DatoDC[4] = Millisecondi(G::TempoGas);
    d.DatoDC[5] = Testo(G::DutyGas);
    d.DatoDC[8] = Testo(G::Lambda1);
    // Copies the gas injection time, so it must follow the filling of DatoDC[4]. Elements 6 and 7
    // are not filled here.
    d.Datoig = *d.DatoDC[4];
    return d;
}

DatiA8ModiLight DatiA8PerModiLight()
{
    DatiA8ModiLight d;
    d.DatoM = {Testo(G::Giri), Millisecondi(G::TempoBenzina), Millisecondi(G::TempoGas),
               Testo(G::MAP), Testo(G::DutyBenzina), Testo(G::DutyGas)};
    // The lambda text is given only when its bit is set in the sensor-enable value.
    if (int(Soglia(S::AbilSensori)) & ecu::BitLambda1)
        d.SuggerimentoLambda = Testo(G::Lambda1);
    return d;
}

DatiA9Light DatiA9PerLight()
{
    DatiA9Light d;
    d.DatoTT2[2] = Campo(G::StatoCarburante, [](double n) {
        return ColoreCampo{shell::ColoreSpia(int(n)), std::nullopt};
    });
    d.DatoTT2[4] = Campo(G::StatoCommutatore, [](double n) {
        const shell::ColoriCella c = shell::ColoreCella(n);
        return ColoreCampo{c.sfondo, c.testo};
    });
    if (const std::optional<double> posizione = NumeroLight(G::PosizioneCommutatore)) {
        // Reduced to its lowest bit, so the text key is STATO.0 or STATO.1 whatever the number.
        const int n = int(std::nearbyint(*posizione)) & 1;
        d.DatoTT2[1] = CampoLight{shell::LeggoTesto(QStringLiteral("COMMUTATORE"), QStringLiteral("STATO.%1").arg(n)),
                                  VerdeSe(n == 1)};
    }
    d.BarraTT2[1] = NumeroLight(G::ProgressoTemperatura);
    d.BarraTT2[0] = NumeroLight(G::ProgressoTempo);
    const double sogliaDeltaP = Soglia(S::PrimaSoglia + 2);
    // The comparison is strict: a value equal to the threshold is red.
    d.DatoTT2[0] = Campo(G::DeltaP, [sogliaDeltaP](double n) { return VerdeSe(n > sogliaDeltaP); });
    const double sogliaGas = Soglia(S::PrimaSoglia + 3);
    // A negative threshold counts as 0: with -10 set, a gas temperature of -5 is still red.
    d.DatoTT2[3] = Campo(G::TemperaturaGas, [sogliaGas](double n) { return VerdeSe(n > std::max(sogliaGas, 0.0)); });
    return d;
}

// Fractions between the bands, such as 15.5 or 19.5, match no range and end in the final 0, as
// does a NaN.
int CellaCommutatore(double s)
{
    if (s < 12)
        return 1;
    if (s <= 15)
        return 0;
    if (s >= 16 && s <= 19)
        return 2;
    if (s >= 20 && s <= 69)
        return 3;
    if (s > 69)
        return 2;
    return 0;
}

std::optional<int> CellaDopoA9(bool sempre)
{
    const std::optional<double> attuale = NumeroLight(G::StatoCommutatore);
    if (!attuale)
        return std::nullopt;
    const bool cambiato = shell::ConvertoTestoInNumero(ecu::TestoLight(G::StatoCommutatore, 1)) != *attuale;
    // Stored before the returns below, so a change is reported once: from 12 to 16 gives cell 2,
    // and the next call with 16 gives none unless sempre is set. The modello93 edition updates the
    // text too, though it never gets a cell.
    if (cambiato)
        ecu::TestoLight(G::StatoCommutatore, 1) = ecu::TestoLight(G::StatoCommutatore);
    if (shell::edizione().modello93() || !(sempre || cambiato))
        return std::nullopt;
    return CellaCommutatore(*attuale);
}

} // namespace screens
