// The gas half of the acquisition engine: with the car on gas the ECU still reports the petrol
// injection time it would use, and the engine drives it towards the petrol reference taken at
// the same working point by correcting the ECU's flow factor (0x3B 0x7C) every 2.5 s; once the
// error stays within the maximum, 50 samples of the corrected flow make a gas point, and the
// gas points make the new light line.
//
// Gas points 2, 1, 0 in turn: waiting states 100, 110, 120 (the loop corrects, no sample is
// kept) and sampling states 102, 112, 122. A correction write moves the state on by one until
// it is confirmed; a completed point writes the fitted line with no correction and moves on by
// two (104, 114, 124).
#include "screens/automapping/AcquisizioneLight.h"

#include "ecu/Parametri.h"
#include "ecu/automapping/CalcoliLight.h"
#include "ecu/automapping/DatiLight.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/automapping/StatoLight.h"
#include "kline/Richieste.h"
#include "platform/Clock.h"
#include "platform/forms/NumberFormat.h"
#include "platform/forms/Units.h"
#include "screens/CodaScritture.h"
#include "screens/automapping/LightComune.h"
#include "screens/automapping/ScrittureLight.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <algorithm>
#include <cmath>

namespace screens {

namespace {

namespace G = ecu::GrandezzaLight;
namespace S = ecu::SlotLight;

constexpr double DurataFinestra = 2.5;      // seconds between two corrections
constexpr int MassimoInversioni = 5;

bool StatoCampionamento(int fase)
{
    return fase == 102 || fase == 112 || fase == 122;
}

double DueAllaE()
{
    return std::pow(2.0, shell::edizione().EsponenteLight);
}

// The petrol time (ticks) at which the current line gives no flow, with M held at 1 or more.
double TempoFlussoZero()
{
    ecu::ParametroCentralina &m = Slot(S::M);
    if (m.Valore <= 0)
        m.Valore = 1;
    return DueAllaE() * -Slot(S::Q).Valore / m.Valore;
}

struct Campione
{
    double giri, map, ton;
};

// The point a frame compares with and whether it may be kept, by state.
struct Scelta
{
    int punto;
    bool valido;
};

Scelta ScelgoPunto(VistaMappaLight &vista, int fase, const Campione &c)
{
    const ecu::StatoLight &s = ecu::statoLight();
    const ecu::AcquisizioneLight &b = s.AcquisizioniBenzina;
    const ecu::AcquisizioneLight &g = s.AcquisizioniGas;
    bool giriOk = false, mapOk = false;
    int punto = 0;
    switch (fase) {
    case 102:
        punto = 2;
        giriOk = c.giri >= b.Giri[2] - 1000 && c.giri <= b.Giri[2] + 1000;
        mapOk = c.map >= 0.85 * b.MAP[2] && c.map <= 1.35 * b.MAP[2];
        break;
    case 112:
        punto = 1;
        giriOk = c.giri != 0 && c.giri <= 1500;
        mapOk = c.map >= 0.85 * b.MAP[1] && c.map <= 1.35 * b.MAP[1];
        break;
    case 122:
        punto = 0;
        giriOk = c.giri != 0 && c.giri <= 1500;
        mapOk = c.map <= 0.95 * g.MAP[1];
        break;
    default:
        // Waiting for START: the loop corrects against the point the car is nearest.
        punto = c.map >= s.MAPMedioLight ? 1 : c.giri > 1500 ? 2 : 0;
        return {punto, false};
    }
    if (!giriOk)
        vista.MostroSegnalazione1(QStringLiteral("SEGNALAZIONE.11"));
    else if (!mapOk)
        vista.MostroSegnalazione1(QStringLiteral("SEGNALAZIONE.12"));
    else
        vista.MostroSegnalazione1(QString());
    return {punto, giriOk && mapOk};
}

// The correction of the window just closed, queued alone under code 270.
void Correggo(VistaMappaLight &vista, int h, bool valido)
{
    ecu::StatoLight &s = ecu::statoLight();
    const double riferimento = s.AcquisizioniBenzina.TON[std::size_t(h)];
    if (riferimento == 0)
        throw ecu::ErroreCalcoloLight("light auto-mapping: petrol reference time 0");
    const double r = ecu::FinitoLight(s.SommaErroriLight / s.CampioniErroreLight / riferimento, "relative error");
    const bool fuori = std::abs(r * 100) > s.ErroreMassimoLight;
    double c = fuori ? r : r / 3;
    c *= 1 + vista.PosizionePercErr() / 100.0;
    if (valido) {
        s.DirezioneErroreLight = c * 100 > s.ErroreMassimoLight ? 2 : c * 100 < -s.ErroreMassimoLight ? 1 : 0;
        if (s.DirezionePrecedenteLight == -1)
            s.DirezionePrecedenteLight = s.DirezioneErroreLight;
        if (s.DirezioneErroreLight != 0 && s.DirezioneErroreLight != s.DirezionePrecedenteLight) {
            if (s.DirezionePrecedenteLight != 0)
                s.InversioniLight = std::min(s.InversioniLight + 1, MassimoInversioni);
            s.DirezionePrecedenteLight = s.DirezioneErroreLight;
        }
        if (s.InversioniLight == MassimoInversioni)
            c /= 3;
    }
    // The accumulation decides on the error as it is shown, to two decimals: the number is
    // kept with the words made from it, never read back from the label.
    const QString errore = platform::formatNumber(r * 100, u"#0.00");
    s.ErroreCorrezioneLight = shell::ConvertoTestoInNumero(errore);
    vista.MostroErrore(errore, fuori ? platform::colour::Red : platform::colour::Green);
    // At most a tenth of the factor per correction, and never a factor the two bytes of the
    // write cannot carry (0 would stop the gas flow for good: every later step is a share of it).
    const double f0 = s.FattoreCorrezioneLight;
    double f = std::max((c + 1) * f0, 0.0);
    f = std::clamp(f, 0.9 * f0, 1.1 * f0);
    f = std::clamp(ecu::FinitoLight(f, "correction factor"), ecu::FattoreMinimo, ecu::FattoreMassimo);
    AccodoScrittura(ecu::PayloadCorrezioneLight(f), 0, false, ecu::CodiceLight::Correzione);
    s.FattoreCorrezioneLight = f;
    vista.MostroCorrezione(platform::formatNumber(f / 1024 * 100 - 100, u"#0.00"));
    s.FaseLight += 1;
}

void CompletoGas(VistaMappaLight &vista, int h)
{
    ecu::StatoLight &s = ecu::statoLight();
    const ecu::AcquisizioneLight &b = s.AcquisizioniBenzina;
    ecu::AcquisizioneLight &g = s.AcquisizioniGas;
    const auto i = std::size_t(h);
    g.MAP[i] /= g.Campioni[i];
    g.Giri[i] /= g.Campioni[i];
    g.TON[i] = b.TON[i] + s.PendenzaLight * (g.MAP[i] - b.MAP[i]);
    if (h == 0)
        Slot(S::TonMin).Valore = g.TON[0];
    g.Portata[i] /= g.Campioni[i];
    g.Acquisito[i] = true;
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    if (h == 0) {
        if (guidata)
            vista.AbilitoPulsante(PulsanteLight::AvantiTar, true);
        vista.AbilitoPulsante(PulsanteLight::EsciTar, false);
    }
    if (h == 2) {
        // A zero-flow point in place of point 1 until it is taken.
        g.Portata[1] = 0;
        const double t0 = TempoFlussoZero();
        g.TON[1] = std::max(500 / shell::edizione().TickCentralina, std::min(t0, g.TON[2] / 2));
        g.Campioni[1] = 1;
        g.Acquisito[1] = true;
    }
    ecu::CalcoloRettaLight(g, shell::ConvertoTestoInNumero(vista.TestoCilindrata()), false);
    const shell::Edizione &e = shell::edizione();
    if (h == 0 && !e.EdizioneTKR && !e.EdizioneTKRHVP) {
        // The minimum injection time: an eighth of the way from the zero-flow time to the time
        // of the smallest flow, at most 4 ms.
        const double t0 = TempoFlussoZero();
        if (t0 > 0) {
            s.QDMinimoLight = std::min({g.Portata[0], g.Portata[1], g.Portata[2]});
            const double tmin = t0 + (DueAllaE() * s.QDMinimoLight / Slot(S::M).Valore) / 8;
            s.TOnMinCutOffLight = std::min(ecu::FinitoLight(tmin, "minimum injection time"), 4000 / e.TickCentralina);
        }
    }
    if (Slot(S::M).Valore < 0)
        throw ecu::ErroreCalcoloLight("light auto-mapping: negative M after a gas point");
    if (h == 2) {
        g.Campioni[1] = g.TON[1] = g.Portata[1] = 0;
        g.Acquisito[1] = false;
    }
    MostroLineaLight(vista);
    MandoCorrezioneLight(s.FaseLight + 2, ecu::CodiceLight::FineFase, ecu::FattoreNeutro);
}

void Accumulo(VistaMappaLight &vista, int h, const Campione &c, double portata)
{
    ecu::StatoLight &s = ecu::statoLight();
    ecu::AcquisizioneLight &g = s.AcquisizioniGas;
    const auto i = std::size_t(h);
    // The last correction's error as its two decimals show it; none yet is 0.
    const double errore = s.ErroreCorrezioneLight.value_or(0);
    s.ErroreStabileLight = std::abs(errore) > s.ErroreMassimoLight ? 0 : std::min(s.ErroreStabileLight + 1, 1.0);
    if (s.ErroreStabileLight == 0)
        g.Campioni[i] = 0;
    if (g.Campioni[i] == 0)
        g.MAP[i] = g.Giri[i] = g.Portata[i] = 0;
    if (s.ErroreStabileLight == 1 && g.Campioni[i] < CampioniPunto) {
        g.MAP[i] += c.map;
        g.Giri[i] += c.giri;
        g.Portata[i] += portata;
        g.Campioni[i] += 1;
    }
    vista.MostroPunto(FramePunti::Gas, h, platform::formatNumber(g.Campioni[i], u"#0"), ColorePallinoLight(g.Campioni[i]));
    // A correction queued in this frame has moved the state on: the point completes later.
    if (g.Campioni[i] == CampioniPunto && StatoCampionamento(s.FaseLight))
        CompletoGas(vista, h);
}

} // namespace

void FrameGasLight(VistaMappaLight &vista)
{
    const std::optional<double> stato = ecu::NumeroLight(G::StatoCarburante);
    const std::optional<double> giri = ecu::NumeroLight(G::Giri);
    const std::optional<double> map = ecu::NumeroLight(G::MAP);
    const std::optional<double> ton = ecu::NumeroLight(G::TempoBenzina);
    if (!stato || *stato != 3 || !giri || !map || !ton)
        return;
    ecu::StatoLight &s = ecu::statoLight();
    const Campione c{*giri, *map, *ton};
    const double portata = s.FattoreCorrezioneLight * ecu::CalcoloQDCorrente(c.ton) / 1024;
    const Scelta scelta = ScelgoPunto(vista, s.FaseLight, c);
    const auto h = std::size_t(scelta.punto);
    const ecu::AcquisizioneLight &b = s.AcquisizioniBenzina;
    // The difference of the petrol times, the reference moved along the petrol slope to the
    // current pressure.
    const double errore = (c.ton - b.TON[h]) - s.PendenzaLight * (c.map - b.MAP[h]);
    if (s.TempoFase == -1) {
        s.TempoFase = platform::clock().secondsSinceMidnight();
        s.SommaErroriLight = 0;
        s.CampioniErroreLight = 0;
    }
    s.SommaErroriLight += errore;
    s.CampioniErroreLight += 1;
    if (kline::ControlloTempoScaduto(s.TempoFase, DurataFinestra)) {
        if (s.PendenzaLight != 0)
            Correggo(vista, scelta.punto, scelta.valido);
        s.TempoFase = -1;
    }
    if (scelta.valido)
        Accumulo(vista, scelta.punto, c, portata);
    else if (StatoCampionamento(s.FaseLight))
        s.AcquisizioniGas.Campioni[h] = 0;
}

} // namespace screens
