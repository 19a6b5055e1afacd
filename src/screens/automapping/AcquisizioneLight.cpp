/*
 * Drives the automatic mapping run on the road, one step per live answer. It averages petrol
 * samples at three engine conditions, turns them into the light line and the petrol slope, and
 * hands the later states to the gas half. The run's position is a number in the shared light
 * state: a step reads it, does the matching work and shows the result through the view. M and Q
 * are copied on entry, so a failed calculation can put them back and leave the run stopped. The
 * step has to be registered before live answers can reach it.
 */
#include "screens/automapping/AcquisizioneLight.h"

#include "ecu/ErroreValore.h"
#include "ecu/Parametri.h"
#include "ecu/automapping/CalcoliLight.h"
#include "ecu/automapping/DatiLight.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/automapping/StatoLight.h"
#include "platform/forms/NumberFormat.h"
#include "platform/forms/Units.h"
#include "screens/automapping/BracciLiveLight.h"
#include "screens/automapping/LightComune.h"
#include "screens/automapping/ScrittureLight.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <algorithm>

namespace screens {

namespace {

namespace G = ecu::GrandezzaLight;
namespace S = ecu::SlotLight;
using P = PulsanteLight;

bool Guidata()
{
    return shell::stato().ProceduraGuidataAttiva;
}

// The flags go in the order enabled, visible. The calls here give both the same value, so a hidden
// button is also left disabled.
void Pulsante(VistaMappaLight &vista, P p, bool abilitato, bool visibile)
{
    vista.AbilitoPulsante(p, abilitato);
    vista.MostroPulsante(p, visibile);
}

// ---- petrol points -----------------------------------------------------------------------

void CampioneBenzina(VistaMappaLight &vista, int k)
{
    ecu::StatoLight &s = ecu::statoLight();
    ecu::AcquisizioneLight &b = s.AcquisizioniBenzina;
    const auto i = std::size_t(k);
    const std::optional<double> stato = ecu::NumeroLight(G::StatoCarburante);
    const std::optional<double> giri = ecu::NumeroLight(G::Giri);
    const std::optional<double> map = ecu::NumeroLight(G::MAP);
    const std::optional<double> ton = ecu::NumeroLight(G::TempoBenzina);
    // A missing reading, or a fuel state other than 1, restarts the point without touching the
    // message line; the two later rejections name their cause there.
    if (!stato || *stato != 1 || !giri || !map || !ton) {
        b.Campioni[i] = 0;
    } else if (k < ecu::PuntoLight::Accelerato ? !(*giri > 0 && *giri < 1500) : !(*giri > 2500 && *giri < 4000)) {
        vista.MostroSegnalazione1(QStringLiteral("SEGNALAZIONE.11"));
        b.Campioni[i] = 0;
    } else if (k == ecu::PuntoLight::MinimoCarichi && !(*map > 1.05 * b.MAP[0])) {
        // MAP[0] is already a mean here, since point 0 was completed first: with an idle mean of
        // 400, a loaded sample must read above 420.
        vista.MostroSegnalazione1(QStringLiteral("SEGNALAZIONE.12"));
        b.Campioni[i] = 0;
    } else {
        vista.MostroSegnalazione1(QString());
        // Until the point is completed these three hold running sums, not means, and make sense
        // only together with Campioni.
        b.MAP[i] += *map;
        b.TON[i] += *ton;
        b.Giri[i] += *giri;
        if (b.Campioni[i] < CampioniPunto)
            b.Campioni[i] += 1;
    }
    // A rejection discards the whole series: 49 good samples followed by a bad one leave the count
    // and the sums at 0, so a mean comes from consecutive accepted frames.
    if (b.Campioni[i] == 0)
        b.MAP[i] = b.TON[i] = b.Giri[i] = 0;
    vista.MostroPunto(FramePunti::Benzina, k, platform::formatNumber(b.Campioni[i], u"#0"),
                      ColorePallinoLight(b.Campioni[i]));
    // The last sample moves the state on to the completion state that follows it, for example from
    // 3 to 4, which the loop in Passo then meets in the same call.
    if (b.Campioni[i] == CampioniPunto)
        s.FaseLight += 1;
}

// Turns the sums of point k into means in place, then does the work that point makes possible. It
// must run once per filled point: a second pass would divide the means again.
void CompletoBenzina(VistaMappaLight &vista, int k)
{
    ecu::StatoLight &s = ecu::statoLight();
    ecu::AcquisizioneLight &b = s.AcquisizioniBenzina;
    const auto i = std::size_t(k);
    b.MAP[i] /= b.Campioni[i];
    b.TON[i] /= b.Campioni[i];
    b.Giri[i] /= b.Campioni[i];
    // CalcoloPortataPunto receives only the index, so the means must already be in the shared
    // state.
    if (s.MappaCilindrata)
        b.Portata[i] = ecu::CalcoloPortataPunto(k);
    b.Acquisito[i] = true;
    switch (k) {
    case ecu::PuntoLight::Minimo:
        Slot(S::TonMin).Valore = b.TON[0];
        vista.ImpostoPulsantiA(Guidata());
        vista.MostroSegnalazione(QStringLiteral("SEGNALAZIONE.1"));
        // No row of Passo handles 5, so sampling pauses until something else moves the state on.
        // The same holds for the 8 set after point 1.
        s.FaseLight = 5;
        break;
    case ecu::PuntoLight::MinimoCarichi:
        if (s.MappaCilindrata) {
            ecu::CalcoloRettaLight(b, shell::ConvertoTestoInNumero(vista.TestoCilindrata()), true);
            if (Slot(S::M).Valore < 0)
                throw ecu::ErroreCalcoloLight("light auto-mapping: negative M after the petrol points");
        }
        MostroLineaLight(vista);
        vista.ImpostoPulsantiA(Guidata());
        vista.MostroSegnalazione(QStringLiteral("SEGNALAZIONE.2"));
        s.FaseLight = 8;
        break;
    default: {
        vista.ImpostoPulsantiA(Guidata());
        ecu::CalcoloPendenzaLight();
        // A slope of zero passes. The check stands before the correction is queued, so a bad slope
        // stops the run with nothing sent.
        if (!(ecu::FinitoLight(s.PendenzaLight, "petrol slope") >= 0))
            throw ecu::ErroreCalcoloLight("light auto-mapping: negative petrol slope");
        // The middle of the range, not the mean of the three: pressures of 300, 500 and 800 give
        // 550.
        const auto [minimo, massimo] = std::minmax({b.MAP[0], b.MAP[1], b.MAP[2]});
        s.MAPMedioLight = (minimo + massimo) / 2;
        vista.MostroDatoG(0, platform::formatNumber(s.PendenzaLight, u"#0.000"));
        MandoCorrezioneLight(90, ecu::CodiceLight::FineFase, s.DeltaPortataIniziale);
        break;
    }
    }
}

// ---- stops, end and resumption -----------------------------------------------------------

void ErrorePendenza(VistaMappaLight &vista)
{
    // Leaves Restart as the way on, with the back button as well in the guided procedure. Clearing
    // the recorded state too means that a later resumption finds no point to return to.
    ecu::StatoLight &s = ecu::statoLight();
    vista.MostroIndicazioneCommutatore(0);
    vista.MostroSegnalazione(QString());
    vista.MostroSegnalazione1(QStringLiteral("SEGNALAZIONE.14"));
    Pulsante(vista, P::TastoStart, false, false);
    Pulsante(vista, P::Restart, true, true);
    Pulsante(vista, P::Precedente, false, false);
    if (Guidata())
        vista.AbilitoPulsante(P::IndietroTar, true);
    vista.AbilitoPulsante(P::TastoStop, false);
    s.FaseLight = ecu::FaseRun::Nessuna;
    s.FaseLightPrecedente = 0;
}

// Serves both the normal end of the run and a resumption with nothing recorded. Unlike the slope
// error it shows a completion text and, in the guided procedure, opens the way forward.
void FineRun(VistaMappaLight &vista)
{
    ecu::StatoLight &s = ecu::statoLight();
    vista.MostroIndicazioneCommutatore(0);
    vista.MostroSegnalazione(QString());
    vista.MostroCompletamento(Guidata() ? QStringLiteral("SEGNALAZIONE.13") : QStringLiteral("SEGNALAZIONE.6"));
    Pulsante(vista, P::TastoStart, false, false);
    Pulsante(vista, P::Restart, true, true);
    vista.AbilitoPulsante(P::TastoStop, false);
    if (Guidata())
        vista.AbilitoPulsante(P::AvantiTar, true);
    vista.AbilitoPulsante(P::EsciTar, false);
    s.FaseLight = ecu::FaseRun::Nessuna;
    s.FaseLightPrecedente = 0;
}

// Sends a suspended run back to the start of the stage it was in, not to the exact state. An
// interruption at 6 goes back to 5, one at 9 to 8, and one at 114 queues the neutral correction
// towards RettaPunto2.
void Ripresa(VistaMappaLight &vista)
{
    ecu::StatoLight &s = ecu::statoLight();
    const int p = s.FaseLightPrecedente;
    vista.MostroIndicazioneCommutatore(0);
    const bool senzaAvviso = p == 1 || p == 5 || p == 8 || p == 10 || p == 100 || p == 110 || p == 120;
    // A write the ECU refused interrupted the point as a lost answer does, but the link is up:
    // the line names the refusal.
    if (s.SospesaDaRifiuto)
        vista.MostroSegnalazione1(QStringLiteral("CORREZIONERIFIUTATA"));
    else
        vista.MostroSegnalazione1(senzaAvviso ? QString() : QStringLiteral("SEGNALAZIONE.7"));
    Pulsante(vista, P::TastoStart, true, true);
    vista.AbilitoPulsante(P::TastoStop, false);
    Pulsante(vista, P::Restart, false, false);
    Pulsante(vista, P::Precedente, p >= 4, p >= 4);
    constexpr int fineFase = ecu::CodiceLight::FineFase;
    if (p >= 1 && p <= 4) {
        s.FaseLight = ecu::FaseRun::AttesaMinimo;
    } else if (p >= 5 && p <= 7) {
        s.FaseLight = 5;
    } else if (p >= 8 && p <= 10) {
        s.FaseLight = 8;
    } else if (p >= 100 && p <= 109) {
        MandoCorrezioneLight(ecu::FaseRun::AttesaGas, fineFase, s.DeltaPortataIniziale);
    } else if (p >= 110 && p <= 119) {
        MandoCorrezioneLight(ecu::FaseRun::RettaPunto2, fineFase, ecu::FattoreNeutro);
    } else if (p >= 120 && p <= 129) {
        MandoCorrezioneLight(ecu::FaseRun::RettaPunto1, fineFase, ecu::FattoreNeutro);
    } else if (p == 0) {
        // No run in progress was recorded: the correction back to none with the line, and the
        // end of the run.
        MandoCorrezioneLight(ecu::FaseRun::RettaPunto0, fineFase, ecu::FattoreNeutro);
        // Comes after the command, so that the state and buttons end as FineRun sets them,
        // replacing the Start button shown above.
        FineRun(vista);
        if (Guidata())
            vista.AbilitoPulsante(P::IndietroTar, true);
    }
    // Any other state (90, 130): suspended until the installer acts.
}

// In each of the three gas stages the states ending in 1, 3 and 4 wait. A live answer arriving
// meanwhile must not run another gas frame.
bool AttesaConferma(int fase)
{
    switch (fase) {
    case 101: case 103: case 104: case 111: case 113: case 114: case 121: case 123: case 124:
        return true;
    default:
        return false;
    }
}

// The rows are in ascending order and the loop goes on after a match: a sample that raises 3 to 4
// is followed by the row for 4, which completes the point at once. With the rows reversed,
// completion would wait for the next answer.
void Passo(VistaMappaLight &vista)
{
    ecu::StatoLight &s = ecu::statoLight();
    struct Tappa
    {
        int fase;
        int punto;
        bool completo;
    };
    static constexpr Tappa tappe[] = {{3, 0, false}, {4, 0, true}, {6, 1, false},
                                      {7, 1, true},  {9, 2, false}, {10, 2, true}};
    for (const Tappa &t : tappe) {
        if (s.FaseLight != t.fase)
            continue;
        if (t.completo)
            CompletoBenzina(vista, t.punto);
        else
            CampioneBenzina(vista, t.punto);
    }
    if (s.FaseLight < 100 || AttesaConferma(s.FaseLight))
        return;
    if (s.FaseLight == ecu::FaseRun::Finita)
        FineRun(vista);
    else if (s.FaseLight == ecu::FaseRun::Sospesa)
        Ripresa(vista);
    else
        FrameGasLight(vista);
}

} // namespace

// The limits are applied to the records themselves, not just to the texts, so later uses of the
// line see the held values. M has only an upper limit and Q only a lower one.
void MostroLineaLight(VistaMappaLight &vista)
{
    ecu::ParametroCentralina &m = Slot(S::M);
    ecu::ParametroCentralina &q = Slot(S::Q);
    m.Valore = std::min(m.Valore, ecu::MassimoM);
    q.Valore = std::max(q.Valore, -ecu::MassimoM);
    vista.MostroDatoG(4, TestoLineaLight(m));
    vista.MostroDatoG(8, TestoLineaLight(q));
}

QString TestoLineaLight(const ecu::ParametroCentralina &valore)
{
    return platform::formatNumber(valore.Valore, valore.Formato);
}

// A rejected sample brings the count to 0 and so turns the lamp white again.
std::optional<std::uint32_t> ColorePallinoLight(double campioni)
{
    if (campioni < 10)
        return 0xFFFFFF;
    if (campioni < 30)
        return platform::colour::Yellow;
    if (campioni >= CampioniPunto)
        return platform::colour::Green;
    return std::nullopt;
}

// Saves M and Q first, because completing a point can alter the line before a check fails. Both
// kinds of calculation error end as the slope error; other exceptions pass to the caller.
void AcquisiscoMappaLight()
{
    VistaMappaLight &vista = vistaMappaLight();
    const double m = Slot(S::M).Valore;
    const double q = Slot(S::Q).Valore;
    const auto ferma = [&] {
        // Nothing was queued; the line goes back to what it was before this step.
        Slot(S::M).Valore = m;
        Slot(S::Q).Valore = q;
        ErrorePendenza(vista);
    };
    try {
        Passo(vista);
    } catch (const ecu::ErroreCalcoloLight &) {
        ferma();
    } catch (const ecu::ErroreValore &) {
        // A line or factor the write refuses (not a number, wider than its field).
        ferma();
    }
}

void RegistroAcquisizioneLight()
{
    ImpostoPassoAcquisizioneLight(&AcquisiscoMappaLight);
}

} // namespace screens
