/*
 * Carries a six-point mapping run through its numbered phases: petrol from idle up to accelerated,
 * then gas from accelerated back down to idle. Phase, averages and acquired flags live in the
 * shared ecu::statoLight(), which the functions change directly, while their return values tell
 * the caller what to show. START finds the row of the current phase, compares live readings with
 * it and, if they pass, moves on and clears that point and the later ones. STOP and the choice of
 * a point put the phase back on a first step, where START finds a row again. The caller keeps
 * faseScelta between calls, because STOP may return to it.
 */
#include "screens/automapping/ComandiLight.h"

#include "ecu/FileLavoro.h"
#include "ecu/Parametri.h"
#include "ecu/automapping/DatiLight.h"
#include "ecu/automapping/FileLight.h"
#include "ecu/automapping/LineaLight.h"
#include "kline/StatoLink.h"
#include "screens/automapping/LightComune.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <cmath>

namespace screens {

namespace {

namespace G = ecu::GrandezzaLight;

constexpr int StatoBenzina = 1;
constexpr int StatoGas = 3;
constexpr double CilindrataMassima = 65535.0;

// The engine-speed and MAP windows of one point; a bound's value comes from the averages
// of the earlier points.
enum class Confronto { Nessuno, Aperto, Chiuso, AlPiu, Sopra };

// One row for each phase in which START can begin a point; a phase without a row starts nothing.
struct PuntoTabella
{
    int fase;                   // FaseLight waiting for START of the point
    PuntoRunLight punto;
    int statoRichiesto;
    Confronto giri;             // Aperto: above giriMin and below giriMax; Chiuso: both included
    double giriMin, giriMax;
    // Nessuno skips the MAP check, so the factors and riferimentoMAP of such a row are unused.
    Confronto map;
    double fattoreMin, fattoreMax;  // times the reference MAP
    PuntoRunLight riferimentoMAP;
    int faseDopo;
    // Limits handed to AzzeroAcquisizioniLight. They must leave the row's own reference points
    // uncleared: row 110 compares with petrol point 1 and clears only gas 1 and 0.
    int primoBenzina, ultimoGas;
};

// The START table. The gas accelerated point's engine-speed window is the petrol
// accelerated point's average +-1000, filled in at the check.
constexpr std::array<PuntoTabella, 6> Tabella = {{
    {1, {false, 0}, StatoBenzina, Confronto::Aperto, 0, 1500, Confronto::Nessuno, 0, 0, {}, 3, 0, 2},
    {5, {false, 1}, StatoBenzina, Confronto::Aperto, 0, 1500, Confronto::Sopra, 1.1, 0,
     {false, 0}, 6, 1, 2},
    {8, {false, 2}, StatoBenzina, Confronto::Aperto, 2500, 4000, Confronto::Nessuno, 0, 0, {},
     9, 2, 2},
    {100, {true, 2}, StatoGas, Confronto::Chiuso, -1000, 1000, Confronto::Chiuso, 0.85, 1.25,
     {false, 2}, 102, 3, 2},
    {110, {true, 1}, StatoGas, Confronto::Aperto, 0, 1500, Confronto::Chiuso, 0.85, 1.25,
     {false, 1}, 112, 3, 1},
    {120, {true, 0}, StatoGas, Confronto::Aperto, 0, 1500, Confronto::AlPiu, 0, 0.9,
     {true, 1}, 122, 3, 0},
}};

const ecu::AcquisizioneLight &Punti(bool gas)
{
    const ecu::StatoLight &s = ecu::statoLight();
    return gas ? s.AcquisizioniGas : s.AcquisizioniBenzina;
}

// Aperto refuses its own bounds, so with 0 and 1500 both a stopped engine and exactly 1500 fail.
// AlPiu ignores min and Sopra ignores max, which is why the table holds 0 there.
bool DentroFinestra(Confronto c, double v, double min, double max)
{
    switch (c) {
    case Confronto::Nessuno: return true;
    case Confronto::Aperto: return v > min && v < max;
    case Confronto::Chiuso: return v >= min && v <= max;
    case Confronto::AlPiu: return v <= max;
    case Confronto::Sopra: return v > min;
    }
    return false;
}

// The point check of one row: none when it passes, else the refusal's key.
const char *ControlloPunto(const PuntoTabella &r)
{
    // A fuel state that is not a number is refused with the same key as a wrong one.
    const auto stato = ecu::NumeroLight(G::StatoCarburante);
    if (!stato || *stato != r.statoRichiesto)
        return "SEGNALAZIONE.9";
    const auto giri = ecu::NumeroLight(G::Giri);
    if (!giri)
        return "SEGNALAZIONE.9";
    double giriMin = r.giriMin, giriMax = r.giriMax;
    // This row holds offsets, not speeds: with a petrol accelerated average of 3000, -1000 and
    // 1000 become 2000 and 4000, both accepted.
    if (r.fase == ecu::FaseRun::GasPunto2) {
        const double riferimento = Punti(false).Giri[ecu::PuntoLight::Accelerato];
        giriMin += riferimento;
        giriMax += riferimento;
    }
    if (!DentroFinestra(r.giri, *giri, giriMin, giriMax))
        return "SEGNALAZIONE.11";
    if (r.map != Confronto::Nessuno) {
        const double map = ecu::NumeroLight(G::MAP).value_or(0.0);
        // The window scales with the earlier point's average: factors 0.85 and 1.25 on a reference
        // of 40 accept 34 to 50.
        const double riferimento =
            Punti(r.riferimentoMAP.gas).MAP[std::size_t(r.riferimentoMAP.indice)];
        if (!DentroFinestra(r.map, map, r.fattoreMin * riferimento, r.fattoreMax * riferimento))
            return "SEGNALAZIONE.12";
    }
    return nullptr;
}

void AzzeroPunto(ecu::AcquisizioneLight &a, int k, bool anchePortata)
{
    const auto i = std::size_t(k);
    a.Campioni[i] = 0;
    a.MAP[i] = 0;
    a.Giri[i] = 0;
    a.TON[i] = 0;
    a.Acquisito[i] = false;
    if (anchePortata)
        a.Portata[i] = 0;
}

} // namespace

// The gas phases fall as the index rises, because gas runs from accelerated (100) to idle (120).
// An index outside 0..2 throws from at().
int PrimaFasePuntoLight(PuntoRunLight punto)
{
    static constexpr std::array<int, 3> Benzina = {1, 5, 8};
    static constexpr std::array<int, 3> Gas = {120, 110, 100};
    const auto i = std::size_t(punto.indice);
    return punto.gas ? Gas.at(i) : Benzina.at(i);
}

void AzzeroAcquisizioniLight(int primoBenzina, int ultimoGas)
{
    ecu::StatoLight &s = ecu::statoLight();
    for (int k = primoBenzina; k <= 2; ++k) {
        AzzeroPunto(s.AcquisizioniBenzina, k, false);
        s.PendenzaLight = 0;
    }
    for (int k = ultimoGas; k >= 0; --k)
        AzzeroPunto(s.AcquisizioniGas, k, true);
    s.CampioniErroreLight = 0;
}

bool AttesaScritturaLight(int fase)
{
    static constexpr std::array<int, 10> Attese = {ecu::FaseRun::AttesaGas, 101, 103, ecu::FaseRun::RettaPunto2,
                                                  111, 113, ecu::FaseRun::RettaPunto1, 121, 123, ecu::FaseRun::RettaPunto0};
    return std::find(Attese.begin(), Attese.end(), fase) != Attese.end();
}

RisultatoStartLight AvvioPuntoLight(const IngressoStartLight &ingresso, ecu::Parametri &p)
{
    ecu::StatoLight &s = ecu::statoLight();
    RisultatoStartLight r;
    if (!kline::stato().Collegato || !s.AcquisizioneLightAttiva)
        return r;
    if (AttesaScritturaLight(s.FaseLight)) {
        r.esito = EsitoStartLight::ScritturaInCorso;
        r.segnalazione = "SCRITTURAINCORSO";
        return r;
    }
    // From here primoPunto stays set even if the displacement or the point check then refuses the
    // START.
    if (s.FaseLight == ecu::FaseRun::AttesaMinimo) {
        r.primoPunto = true;
        if (ingresso.guidata) {
            s.MappaCilindrata = true;
        } else if (s.PrimoAvvioLight) {
            // Without a callback the answer counts as Si, the current map.
            const int risposta = ingresso.sceltaMappa ? ingresso.sceltaMappa() : shell::Risposta::Si;
            // The question closed without a choice (Esc) cancels the START: nothing is reset,
            // and the next START asks again.
            if (risposta != shell::Risposta::Si && risposta != shell::Risposta::No)
                return RisultatoStartLight{};
            // Disarmed only once a real answer is in. If the displacement is then refused, the
            // next START keeps this answer and does not ask again.
            s.PrimoAvvioLight = false;
            s.MappaCilindrata = risposta == shell::Risposta::No;
        }
        // The screen empties the correction's error with the first point.
        s.ErroreCorrezioneLight.reset();
    }
    // MappaCilindrata outlives the first point, so the field is read and checked again at each
    // later START of the run.
    if (s.MappaCilindrata) {
        const double cilindrata = shell::ConvertoTestoInNumero(ingresso.cilindrata);
        // Written as a negated range so that a NaN is refused too. The fraction is dropped
        // afterwards: 1998.7 is stored as 1998, while 0.5 is refused.
        if (!(cilindrata >= 1.0 && cilindrata <= CilindrataMassima)) {
            r.esito = EsitoStartLight::CilindrataErrata;
            return r;
        }
        p.ParametriLight[ecu::SlotLight::Cilindrata].Valore = std::floor(cilindrata);
    }
    s.InversioniLight = 0;
    s.DirezionePrecedenteLight = -1;
    r.esito = EsitoStartLight::NessunPunto;
    const PuntoTabella *riga = nullptr;
    // Sampling phases have no row: a second START in phase 3, where the first petrol point is
    // being acquired, ends as NessunPunto.
    for (const PuntoTabella &t : Tabella)
        if (t.fase == s.FaseLight)
            riga = &t;
    if (!riga)
        return r;
    // The assignment is intended: a null key means the check passed, any other key stays in the
    // result as the reason.
    if ((r.segnalazione = ControlloPunto(*riga))) {
        r.esito = EsitoStartLight::Rifiutato;
        return r;
    }
    r.esito = EsitoStartLight::Accettato;
    r.punto = riga->punto;
    r.primoBenzina = riga->primoBenzina;
    r.ultimoGas = riga->ultimoGas;
    s.FaseLight = riga->faseDopo;
    // Runs only after the check has passed, so a refused START loses no acquired data. Starting
    // petrol point 1 clears petrol 1 and 2 and all gas points, but keeps petrol 0.
    AzzeroAcquisizioniLight(riga->primoBenzina, riga->ultimoGas);
    if (riga->punto.gas) {
        s.TempoFase = -1;
        s.ErroreStabileLight = 0;
        if (riga->punto.indice == ecu::PuntoLight::Minimo)
            s.FattoreCorrezioneLight = 1024.0;
    }
    return r;
}

RisultatoStopLight FermoPuntoLight(bool opzioniOfferte, int &faseScelta)
{
    ecu::StatoLight &s = ecu::statoLight();
    RisultatoStopLight r;
    if (!kline::stato().Collegato)
        return r;
    r.eseguito = true;
    // A reference, so each assignment to f below changes the run's phase itself.
    int &f = s.FaseLight;
    if (opzioniOfferte) {
        f = faseScelta;
    } else {
        std::optional<PuntoRunLight> punto;
        if (f >= 1 && f <= 4)
            punto = PuntoRunLight{false, 0};
        else if (f >= 5 && f <= 7)
            punto = PuntoRunLight{false, 1};
        else if (f >= 8 && f <= 10)
            punto = PuntoRunLight{false, 2};
        else if (f >= 100 && f <= 102)
            punto = PuntoRunLight{true, 2};
        else if (f == 111 || f == 112)
            punto = PuntoRunLight{true, 1};
        else if (f >= 120 && f <= 122)
            punto = PuntoRunLight{true, 0};
        // A phase in no range above, such as 103 where the line write is awaited, keeps its phase
        // and its data. For a point found, only the sample count and the flag are cleared here;
        // the averages stay until a START clears them.
        if (punto) {
            ecu::AcquisizioneLight &a = punto->gas ? s.AcquisizioniGas : s.AcquisizioniBenzina;
            a.Campioni[std::size_t(punto->indice)] = 0;
            a.Acquisito[std::size_t(punto->indice)] = false;
            f = faseScelta = PrimaFasePuntoLight(*punto);
            r.scartato = punto;
        }
    }
    static constexpr std::array<std::pair<int, int>, 6> Intervalli = {
        {{1, 4}, {5, 7}, {8, 10}, {100, 102}, {110, 112}, {120, 122}}};
    static constexpr std::array<const char *, 6> Istruzioni = {
        "SEGNALAZIONE.0", "SEGNALAZIONE.1", "SEGNALAZIONE.2",
        "SEGNALAZIONE.3", "SEGNALAZIONE.4", "SEGNALAZIONE.5"};
    // Uses the phase as just changed: STOP in phase 6 goes back to 5 and shows SEGNALAZIONE.1 with
    // ripeti true. The first point leaves ripeti false, as no point comes before it.
    for (std::size_t i = 0; i < Intervalli.size(); ++i)
        if (f >= Intervalli[i].first && f <= Intervalli[i].second) {
            r.segnalazione = Istruzioni[i];
            r.ripeti = i > 0;
        }
    return r;
}

RisultatoRipetiLight RipetoPuntoLight()
{
    ecu::StatoLight &s = ecu::statoLight();
    RisultatoRipetiLight r;
    if (!kline::stato().Collegato)
        return r;
    r.eseguito = true;
    static constexpr std::array<std::pair<int, int>, 6> Indietro = {
        {{5, 1}, {8, 5}, {100, 8}, {110, 100}, {120, 110}, {130, 120}}};
    // Only the exact phases listed step back. The break limits the move to one point whatever the
    // order of the pairs.
    for (const auto &[da, a] : Indietro)
        if (s.FaseLight == da) {
            s.FaseLight = a;
            break;
        }
    // The gas points are acquired from 2 down to 0 and the petrol ones from 0 up to 2, so both
    // searches meet the latest point in run order first. With all petrol points and gas 2
    // acquired, gas 2 is chosen.
    for (int k = 0; k <= 2 && !r.preselezionato; ++k)
        if (s.AcquisizioniGas.Acquisito[std::size_t(k)])
            r.preselezionato = PuntoRunLight{true, k};
    for (int k = 2; k >= 0 && !r.preselezionato; --k)
        if (s.AcquisizioniBenzina.Acquisito[std::size_t(k)])
            r.preselezionato = PuntoRunLight{false, k};
    return r;
}

SceltaPuntoLight ScelgoPuntoLight(PuntoRunLight punto, int &faseScelta)
{
    static constexpr std::array<const char *, 3> Benzina = {
        "SEGNALAZIONE.0", "SEGNALAZIONE.1", "SEGNALAZIONE.2"};
    // In reverse order to match the gas phases: index 0 starts at phase 120, for which STOP also
    // shows SEGNALAZIONE.5.
    static constexpr std::array<const char *, 3> Gas = {
        "SEGNALAZIONE.5", "SEGNALAZIONE.4", "SEGNALAZIONE.3"};
    const auto i = std::size_t(punto.indice);
    ecu::statoLight().FaseLight = faseScelta = PrimaFasePuntoLight(punto);
    return {punto.gas ? 1 : 0, punto.gas ? Gas.at(i) : Benzina.at(i)};
}

void RiavvioRunLight(int &faseScelta)
{
    ecu::StatoLight &s = ecu::statoLight();
    s.FaseLight = faseScelta = ecu::FaseRun::AttesaMinimo;
    s.PrimoAvvioLight = true;
    AzzeroAcquisizioniLight(0, 2);
}

void PreparoMappaLight(ecu::Parametri &p)
{
    ecu::PreparoRunLight();
    ecu::PreparoDatiLight();
    p.AbilArricchimento[0].Valore = 0;
    // Below the minimum of 1 that START accepts, so it cannot pass for a real displacement.
    p.ParametriLight[ecu::SlotLight::Cilindrata].Valore = -1;
}

double DeltaPortataDaPercento(int percento)
{
    return (1.0 + percento / 100.0) * 1024.0;
}

int PercentoDaDeltaPortata(double deltaPortata)
{
    // Rounding is needed for the way back: 15 percent is stored as about 1177.6 and returns as
    // 14.999..., which truncation would turn into 14.
    return int(std::lround((deltaPortata / 1024.0 - 1.0) * 100.0));
}

std::optional<ecu::AcquisizioniSoloNelFile> SalvoRunLight()
{
    // Cleared before the save, so that an error found afterwards belongs to this save.
    shell::AzzeroErroreFile();
    const auto salvate = ecu::SalvoAcquisizioniLight(ecu::FileParametri::PercorsoLavoro(), ecu::FileMappe::PercorsoLavoro());
    shell::stato().VideataModificata[OpzioneModiLight] = false;
    ecu::AzzeroCorrezioniLight();
    return salvate;
}

ecu::AcquisizioniSoloNelFile AcquisizioniInAttesa(const std::optional<ecu::AcquisizioniSoloNelFile> &salvate,
                                                  bool chiusaSenzaConferma, bool guidata)
{
    if (!salvate || !chiusaSenzaConferma || guidata)
        return {};
    return *salvate;
}

int ByteCommutatoreLight()
{
    const auto v = ecu::NumeroLight(G::PosizioneCommutatore);
    if (!v)
        return 1;
    // Only the lowest bit of the rounded position counts: 0 gives 1, 1 gives 0.
    return int(~std::llround(*v) & 1);
}

} // namespace screens
