/*
 * Learns the two crossing thresholds of one lambda probe from live readings, one step per call of
 * ApprendoSoglieLambda. InizioTaraturaLambda fixes the probe and enters phase 1, AvantiLambda
 * moves on to the sampling, and the later phases hand over to one another inside a step.
 * Statistics, crossing counters and the probe sit in one static state; the phase and the two time
 * marks sit in the ecu learning state, and StatoTaratura says whether a learning runs. Results go
 * into the probe's Valore fields, and cancelling or closing copies ValoreSalvato over them.
 * Statistics need at least one sample before thresholds are computed.
 */
#include "screens/lambda/ApprendimentoLambda.h"

#include "ecu/Apprendimento.h"
#include "ecu/Parametri.h"
#include "ecu/Stato.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "platform/forms/Pointer.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace screens {

namespace {

using ecu::NessunaMarca;

// Phases of the learning.
constexpr std::uint8_t FaseAttesaGiri = 1;
// AvantiLambda is the one way into this phase; the live steps alone never leave the wait for the
// engine speed.
constexpr std::uint8_t FaseCampionamento = 2;
constexpr std::uint8_t FaseVerifica = 3;
constexpr std::uint8_t FaseCompletamento = 4;

// Slots of the lambda screen's live selection.
constexpr int SlotGiri = 12;
// Probe 2 is read from the slot after this one: SlotLambda1 + 1 = 14.
constexpr int SlotLambda1 = 13;

// The chart at the start: the probe signal 0..5000 mV over 300 samples.
constexpr double MassimoLambdaIniziale = 5000;
constexpr double CampioniAsse = 300;

// The spread of the samples a threshold stands off the mean by, and the chart's margin.
constexpr double DivisoreSoglie = 15;
constexpr double DivisoreMargine = 20;

QString Segnalazione(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
}

StatoApprendimentoLambda &s()
{
    return statoApprendimentoLambda();
}

// Goes by the probe fixed at the start, not by SondaCorrente, so a change of the probe shown
// cannot send learned values into the other probe.
ecu::ParametriSonda &SondaAppresa()
{
    return ecu::parametri().SondaLambda[std::size_t(s().Sonda)];
}

const QString &TestoLive(int slot)
{
    return ecu::stato().DatiTempoReale[0].Dato[std::size_t(slot)];
}

// A value stored into a 32-bit statistic: the nearest whole number, halves to even, held in
// the type.
std::int32_t Intero32(double v)
{
    // Clamping comes before the cast because converting a double outside the range of std::int32_t
    // is undefined. With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    constexpr double basso = std::numeric_limits<std::int32_t>::min();
    constexpr double alto = std::numeric_limits<std::int32_t>::max();
    return std::int32_t(std::clamp(std::nearbyint(v), basso, alto));
}

// Exactly 2000 and exactly 4000 rpm count as inside.
bool NellaFinestra(double giri)
{
    return giri >= GiriMinimiLambda && giri <= GiriMassimiLambda;
}

void AzzeroStatistiche()
{
    StatoApprendimentoLambda &a = s();
    a.SommaLambda = 0;
    a.MinimoCampioniLambda = 0;
    a.MassimoCampioniLambda = 0;
    a.NumeroCampioniLambda = 0;
}

// Back to Nessuno as well as zero: the next sample beyond either threshold then counts as a first
// crossing, whichever side it is on.
void AzzeroAttraversamenti()
{
    StatoApprendimentoLambda &a = s();
    a.AttraversamentiSalita = 0;
    a.AttraversamentiDiscesa = 0;
    a.LatoAttraversamento = Lato::Nessuno;
}

// Adds one sample to the running phase's statistics. The count is raised last, since a count of
// zero is what marks the sample as the first.
void Accumulo(double v)
{
    StatoApprendimentoLambda &a = s();
    // The first sample sets both extremes. Starting from the cleared zeros instead, a signal that
    // stays between 300 and 700 would keep a minimum of 0 and widen the spread.
    if (a.NumeroCampioniLambda == 0) {
        a.MinimoCampioniLambda = a.MassimoCampioniLambda = Intero32(v);
    } else {
        // The raw value is compared with an extreme already rounded: with a minimum of 450, a
        // sample of 449.8 enters the branch and stores 450 again.
        if (v < a.MinimoCampioniLambda)
            a.MinimoCampioniLambda = Intero32(v);
        if (v > a.MassimoCampioniLambda)
            a.MassimoCampioniLambda = Intero32(v);
    }
    // Rounded at every addition, not just at the end: 100 + 0.5 goes back to 100, so fractions do
    // not build up over the samples.
    a.SommaLambda = std::int64_t(std::nearbyint(double(a.SommaLambda) + v));
    ++a.NumeroCampioniLambda;
}

void AggiornoMassimo(ecu::ParametroCentralina &massimo, double v)
{
    // -1 stands for "no extreme yet", as InizioTaraturaLambda leaves it, so the first sample is
    // taken whatever its value.
    if (massimo.Valore == -1 || v > massimo.Valore)
        massimo.Valore = v;
}

void AggiornoMinimo(ecu::ParametroCentralina &minimo, double v)
{
    // Here the -1 test is indispensable: no reading of zero or more is below -1, so without it the
    // minimum would never be recorded.
    if (minimo.Valore == -1 || v < minimo.Valore)
        minimo.Valore = v;
}

void MostroLivello(VistaApprendimentoLambda &vista, TestoLambda casella, const ecu::ParametroCentralina &r)
{
    VistaLambda &v = vista.VistaSonde();
    // The box's own limit is used twice, for composing the text and for cutting it; right() keeps
    // the last characters if the text is still too long.
    const int lunghezza = v.LunghezzaMassima(casella);
    v.ImpostoTesto(casella, TestoLivello(r, lunghezza).right(lunghezza));
}

void MostroSoglie(VistaApprendimentoLambda &vista)
{
    const ecu::ParametriSonda &p = SondaAppresa();
    MostroLivello(vista, TestoLambda::SogliaLH, p.SogliaLH);
    MostroLivello(vista, TestoLambda::SogliaLL, p.SogliaLL);
}

void LineeSoglie(VistaApprendimentoLambda &vista)
{
    const ecu::ParametriSonda &p = SondaAppresa();
    vista.LineaSoglia(0, p.SogliaLL.Valore);
    vista.LineaSoglia(1, p.SogliaLH.Valore);
}

// The time axis from the window's start, the chart scale and the value axis, from the lambda
// channel's and the sample axis's display ranges.
void PreparoGrafico(VistaApprendimentoLambda &vista, int canale)
{
    const ecu::StatoLive &l = ecu::statoLive();
    const ecu::CanaleCatalogo &valori = l.CatalogoCanali[std::size_t(canale)];
    const ecu::CanaleCatalogo &campioni = l.CatalogoCanali[ecu::Canale::CAMPIONI];
    // The division by 1000 turns the sampling period into seconds. With a period of 100, a window
    // starting at sample 0 and an axis of 0..300, the time axis runs from 0 to 30 s.
    const double periodo = ecu::TempoAcqDati() / 1000.0;
    vista.PreparoGrafico(periodo * (l.InizioFinestra + campioni.MinimoScala),
                         periodo * (l.InizioFinestra + campioni.MassimoScala), valori, campioni);
}

void ImpostoScalaCampioni()
{
    ecu::CanaleCatalogo &campioni = ecu::statoLive().CatalogoCanali[ecu::Canale::CAMPIONI];
    campioni.MinimoScala = 0;
    campioni.MassimoScala = CampioniAsse;
}

// End of the sampling: the chart around the samples, the trace started again from its left
// edge with both threshold lines across it.
void RiscaloGrafico(VistaApprendimentoLambda &vista, int canale)
{
    // Reads the sampling's minimum and maximum, so it has to run before they are cleared. Samples
    // of 100..900 give a chart of -100..1000.
    const auto [basso, alto] = ScalaLambda(s().MinimoCampioniLambda, s().MassimoCampioniLambda);
    ecu::StatoLive &l = ecu::statoLive();
    ecu::CanaleCatalogo &valori = l.CatalogoCanali[std::size_t(canale)];
    valori.MinimoScala = basso;
    valori.MassimoScala = alto;
    ImpostoScalaCampioni();
    // The sample position and the window start go back before PreparoGrafico, which computes the
    // time axis from InizioFinestra. The lines follow it because it blanks the chart.
    l.CampioneVideata = -1;
    l.InizioFinestra = 0;
    PreparoGrafico(vista, canale);
    LineeSoglie(vista);
}

// The engine is out of the window: the warning once 5 s have passed since it first left.
void FuoriFinestra(VistaApprendimentoLambda &vista, AvvisoLambda avviso)
{
    // The mark is cleared at the start of a learning and by AttesaGiri with the speed in the
    // window. The sampling and verification phases leave it running, so there the 5 s count from
    // the first time the engine left.
    ecu::StatoApprendimento &e = ecu::statoApprendimento();
    ecu::AvvioMarca(e.TempoControllo);
    if (ecu::MarcaTrascorsa(e.TempoControllo, AttesaAvvisoLambda))
        vista.MostroAvviso(avviso, Segnalazione("SEGNALAZIONE_31"));
}

void AttesaGiri(VistaApprendimentoLambda &vista, double giri)
{
    // A speed in the window hides the warning and forgets the mark, so a later exit gets its full
    // 5 s again. The phase does not change here: the installer has to press the next button.
    if (NellaFinestra(giri)) {
        vista.MostroAvviso(AvvisoLambda::InformoS, QString());
        ecu::statoApprendimento().TempoControllo = NessunaMarca;
    } else {
        FuoriFinestra(vista, AvvisoLambda::InformoS);
    }
}

void Campionamento(VistaApprendimentoLambda &vista, int canale, double giri, double v)
{
    ecu::StatoApprendimento &e = ecu::statoApprendimento();
    // One reading outside the window discards all samples so far, so the thresholds come from 5 s
    // without a break. Clearing TempoFase makes that time start again at the next reading inside.
    if (!NellaFinestra(giri)) {
        FuoriFinestra(vista, AvvisoLambda::InformoS);
        e.TempoFase = NessunaMarca;
        AzzeroStatistiche();
        return;
    }
    // Accumulating before the time check lets the sample that ends the phase count too, and
    // guarantees CalcoloSoglieLambda a count above zero.
    Accumulo(v);
    ecu::AvvioMarca(e.TempoFase);
    if (!ecu::MarcaTrascorsa(e.TempoFase, AttesaCampionamentoLambda))
        return;
    // The order matters: thresholds first, since they are displayed and drawn next; the rescale
    // while minimum and maximum are still there; the clearing last, so that the verification
    // gathers statistics of its own.
    CalcoloSoglieLambda(SondaAppresa());
    MostroSoglie(vista);
    RiscaloGrafico(vista, canale);
    AzzeroStatistiche();
    vista.VistaSonde().ImpostoTesto(TestoLambda::MsgLambda, Segnalazione("SEGNALAZIONE_38"));
    // Changing the phase here makes ApprendoSoglieLambda go on to Verifica in the same call, with
    // TempoFase empty for the probe type that is timed.
    e.FaseApprendimento = FaseVerifica;
    e.TempoFase = NessunaMarca;
}

// A voltage probe's crossing of the thresholds; the extremes follow the samples beyond them.
void Attraversamento(ecu::ParametriSonda &p, double v)
{
    // A crossing counts when the signal gets beyond the threshold opposite the last one passed;
    // values between the two change nothing. With thresholds of 400 and 500, the samples 520, 450,
    // 510, 390 give one rise and one fall: 510 is still on the upper side.
    StatoApprendimentoLambda &a = s();
    if (v > p.SogliaLH.Valore) {
        if (a.LatoAttraversamento != Lato::Sopra) {
            ++a.AttraversamentiSalita;
            a.LatoAttraversamento = Lato::Sopra;
        }
        AggiornoMassimo(p.LambdaMax, v);
    } else if (v < p.SogliaLL.Valore) {
        if (a.LatoAttraversamento != Lato::Sotto) {
            ++a.AttraversamentiDiscesa;
            a.LatoAttraversamento = Lato::Sotto;
        }
        AggiornoMinimo(p.LambdaMin, v);
    }
}

void Verifica(VistaApprendimentoLambda &vista, double giri, double v)
{
    ecu::StatoApprendimento &e = ecu::statoApprendimento();
    StatoApprendimentoLambda &a = s();
    ecu::ParametriSonda &p = SondaAppresa();
    // Leaving the window restarts the verification from nothing: time, statistics and crossings.
    // The warning used is Informo, not the InformoS of the earlier phases.
    if (!NellaFinestra(giri)) {
        FuoriFinestra(vista, AvvisoLambda::Informo);
        e.TempoFase = NessunaMarca;
        AzzeroStatistiche();
        AzzeroAttraversamenti();
        return;
    }
    vista.MostroAvviso(AvvisoLambda::InformoS, QString());
    Accumulo(v);
    bool finita = false;
    // Bit 0 of ConfigSonda picks the way of verifying: set, the probe is watched for 8 s and every
    // sample may move the extremes; clear, the crossings decide and only samples beyond a
    // threshold move them.
    if (std::llround(p.ConfigSonda.Valore) & 1) {
        AggiornoMassimo(p.LambdaMax, v);
        AggiornoMinimo(p.LambdaMin, v);
        ecu::AvvioMarca(e.TempoFase);
        finita = ecu::MarcaTrascorsa(e.TempoFase, AttesaVerificaCorrente);
    } else {
        Attraversamento(p, v);
        // Rises and falls alternate, so the counters differ by at most one and neither passes 10
        // before the phase ends; the 8-bit counters cannot overflow.
        finita = a.AttraversamentiSalita >= AttraversamentiRichiesti && a.AttraversamentiDiscesa >= AttraversamentiRichiesti;
    }
    if (!finita)
        return;
    vista.MostroAvviso(AvvisoLambda::Informo, QString());
    e.TempoFase = NessunaMarca;
    e.FaseApprendimento = FaseCompletamento;
}

void RimettoValoriSalvati()
{
    ecu::ParametriSonda &p = SondaAppresa();
    // Needs a.Sonda still set from the start. It puts back all four values together, as the
    // learning may have changed each of them.
    for (ecu::ParametroCentralina *c : {&p.LambdaMin, &p.LambdaMax, &p.SogliaLH, &p.SogliaLL})
        c->Valore = c->ValoreSalvato;
}

// The controls of the probe learned, enabled again after the learning.
void AbilitoSonda(VistaApprendimentoLambda &vista, int sonda)
{
    // BoxS holds four indexes per probe: probe 0 uses 0, 1 and 2 here, probe 1 uses 4, 5 and 6.
    VistaLambda &v = vista.VistaSonde();
    const bool kpw = shell::edizione().EdizioneKPW;
    v.Abilito(ControlloLambda::AbilSensLambda, sonda, true);
    v.Abilito(ControlloLambda::BoxS, 4 * sonda, true);
    v.Abilito(ControlloLambda::BoxS, 4 * sonda + 1, true);
    // The emulation frame by the display routine's own rule.
    v.Abilito(ControlloLambda::BoxS, 4 * sonda + 2, kpw && ecu::parametri().SegnaleGiriLambda.Valore == 1);
    v.Abilito(ControlloLambda::BoxInfLambda, 0, true);
}

// The buttons once the learning is over: start back, cancel and next away, leaving by the
// buttons of the mode.
void TastiFuoriApprendimento(VistaApprendimentoLambda &vista)
{
    // Exactly one way out is enabled: Esci outside the guided installation, the three Tar buttons
    // inside it. Both the end and the cancelling of a learning pass through here.
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    vista.AbilitoTasto(TastoLambda::IniTarLambda, true);
    vista.MostroTasto(TastoLambda::IniTarLambda, true);
    for (TastoLambda t : {TastoLambda::AnnullaLambda, TastoLambda::AvantiLambda}) {
        vista.AbilitoTasto(t, false);
        vista.MostroTasto(t, false);
    }
    vista.AbilitoTasto(TastoLambda::Esci, !guidata);
    for (TastoLambda t : {TastoLambda::EsciTar, TastoLambda::AvantiTar, TastoLambda::IndietroTar})
        vista.AbilitoTasto(t, guidata);
}

void Completamento(VistaApprendimentoLambda &vista)
{
    ecu::ParametriSonda &p = SondaAppresa();
    MostroLivello(vista, TestoLambda::LambdaMin, p.LambdaMin);
    MostroLivello(vista, TestoLambda::LambdaMax, p.LambdaMax);
    // The statistics are those of the verification alone, because Campionamento cleared its own.
    // Verifica has just added a sample, so the count is not zero.
    CalcoloSoglieLambda(p);
    MostroSoglie(vista);
    LineeSoglie(vista);
    vista.MostroAvviso(AvvisoLambda::InformoS, QString());
    vista.VistaSonde().ImpostoTesto(TestoLambda::MsgLambda, Segnalazione("SEGNALAZIONE_39"));
    // From here InterrompoTaraturaLambda does nothing, so closing the screen keeps the learned
    // values.
    ecu::stato().StatoTaratura = ecu::Taratura::Nessuna;
    const StatoApprendimentoLambda &a = s();
    // The probe buttons come back: outside the guided installation all of them, inside it as
    // they were before the start (the guided AVANTI and INDIETRO go by them). Giving them
    // back in the guided installation is deliberate: left disabled after the learning, the
    // step could not be walked on by its probe; enabling all of them would offer a probe the
    // step had kept out.
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    for (int j = 0; j < ecu::NumeroSonde; ++j)
        vista.VistaSonde().Abilito(ControlloLambda::Sonda, j, !guidata || a.SondeAbilitate[j]);
    AbilitoSonda(vista, a.Sonda);
    TastiFuoriApprendimento(vista);
}

} // namespace

StatoApprendimentoLambda &statoApprendimentoLambda()
{
    // One instance for the whole program, created at the first call. References to it stay valid,
    // and a new learning must reset it.
    static StatoApprendimentoLambda stato;
    return stato;
}

std::pair<double, double> ScalaLambda(double minimo, double massimo)
{
    // For 100..900, r is 40. The lower end is floor(-0.4) x 100 = -100 and the upper floor(10.4) x
    // 100 = 1000. The extra 100 on the upper side makes up for rounding down, so the top stays
    // above the highest sample.
    const double r = (massimo - minimo) / DivisoreMargine;
    return {std::floor((minimo - r - 100) / 100) * 100, std::floor((massimo + r + 100) / 100) * 100};
}

void CalcoloSoglieLambda(ecu::ParametriSonda &sonda)
{
    // Needs at least one sample, as it divides by the count. The sum is overwritten with the mean,
    // so a second call on the same statistics would divide again and give a wrong result.
    StatoApprendimentoLambda &a = s();
    a.SommaLambda = std::int64_t(std::nearbyint(double(a.SommaLambda) / a.NumeroCampioniLambda));
    const double media = double(a.SommaLambda);
    // The divisor is a double, so the spread keeps its fraction. Samples 100, 800 and 900 have
    // mean 600 and d = 53.3, which gives 653.3 and 546.7.
    const double d = (a.MassimoCampioniLambda - a.MinimoCampioniLambda) / DivisoreSoglie;
    // The limits matter when the mean lies near an extreme: nineteen samples of 900 and one of 100
    // have mean 860, and 860 + 53.3 is held at 900.
    sonda.SogliaLH.Valore = std::min(media + d, double(a.MassimoCampioniLambda));
    sonda.SogliaLL.Valore = std::max(media - d, double(a.MinimoCampioniLambda));
}

void IniTarLambda(VistaApprendimentoLambda &vista)
{
    VistaLambda &v = vista.VistaSonde();
    v.ImpostoTesto(TestoLambda::MsgLambda, QString());
    if (ecu::stato().DatiTempoReale[0].Stato[0] == 1) {
        InizioTaraturaLambda(vista);
        return;
    }
    platform::beep();
    v.ImpostoTesto(TestoLambda::MsgLambda, shell::LeggoTesto(QStringLiteral("T_Lambda"), QStringLiteral("MSG_LAMBDA.0")));
}

void InizioTaraturaLambda(VistaApprendimentoLambda &vista)
{
    StatoApprendimentoLambda &a = s();
    // The reset also sets Sonda to 0, so the probe is stored right after it and before anything
    // goes through SondaAppresa.
    a.reset();
    const int p = ecu::statoLive().SondaCorrente;
    a.Sonda = p;
    VistaLambda &v = vista.VistaSonde();

    vista.AbilitoTasto(TastoLambda::IniTarLambda, false);
    vista.MostroTasto(TastoLambda::IniTarLambda, false);
    v.Abilito(ControlloLambda::AbilSensLambda, p, false);
    for (int k = 0; k < 3; ++k)
        v.Abilito(ControlloLambda::BoxS, 4 * p + k, false);
    for (int j = 0; j < ecu::NumeroSonde; ++j) {
        // The enable has to be read before the next line clears it; Completamento gives the
        // buttons back from this record in the guided installation.
        a.SondeAbilitate[j] = vista.SondaAbilitata(j);
        v.Abilito(ControlloLambda::Sonda, j, false);
    }
    v.Abilito(ControlloLambda::BoxInfLambda, 0, false);
    for (TastoLambda t : {TastoLambda::Esci, TastoLambda::EsciTar, TastoLambda::IndietroTar, TastoLambda::AvantiTar})
        vista.AbilitoTasto(t, false);
    for (TastoLambda t : {TastoLambda::AnnullaLambda, TastoLambda::AvantiLambda}) {
        vista.AbilitoTasto(t, true);
        vista.MostroTasto(t, true);
    }

    const int canale = p == 0 ? ecu::Canale::Lambda1 : ecu::Canale::Lambda2;
    ecu::StatoLive &l = ecu::statoLive();
    ecu::CanaleCatalogo &valori = l.CatalogoCanali[std::size_t(canale)];
    valori.MinimoScala = 0;
    valori.MassimoScala = MassimoLambdaIniziale;
    ecu::ParametriSonda &sonda = SondaAppresa();
    sonda.LambdaMin.Valore = -1;
    sonda.LambdaMax.Valore = -1;
    ImpostoScalaCampioni();
    AzzeroAttraversamenti();
    AzzeroStatistiche();
    // No value hides the lines left by an earlier learning until the new thresholds exist.
    vista.LineaSoglia(0, std::nullopt);
    vista.LineaSoglia(1, std::nullopt);
    ecu::StatoApprendimento &e = ecu::statoApprendimento();
    // A mark left from an earlier learning would make the 5 s waits look already over at the first
    // step.
    e.TempoControllo = NessunaMarca;
    e.TempoFase = NessunaMarca;
    l.CampioneVideata = -1;
    l.InizioFinestra = 0;
    PreparoGrafico(vista, canale);
    ecu::stato().StatoTaratura = p == 0 ? ecu::Taratura::Lambda1 : ecu::Taratura::Lambda2;
    v.ImpostoTesto(TestoLambda::MsgLambda, Segnalazione("SEGNALAZIONE_37"));
    e.FaseApprendimento = FaseAttesaGiri;
}

void AvantiLambda(VistaApprendimentoLambda &vista)
{
    ecu::StatoApprendimento &e = ecu::statoApprendimento();
    const QString &giri = TestoLive(SlotGiri);
    // A speed shown as anything but a number is refused before it is converted, and a press in any
    // phase but the first does nothing.
    if (e.FaseApprendimento != FaseAttesaGiri || !ecu::TestoNumerico(giri) || !NellaFinestra(shell::ConvertoTestoInNumero(giri)))
        return;
    e.FaseApprendimento = FaseCampionamento;
    e.TempoFase = NessunaMarca;
    vista.AbilitoTasto(TastoLambda::AvantiLambda, false);
    vista.MostroTasto(TastoLambda::AvantiLambda, false);
    // The sampling starts from empty statistics and no phase mark, so its 5 s run from the first
    // live step after the press.
    AzzeroStatistiche();
}

void ApprendoSoglieLambda(VistaApprendimentoLambda &vista, int selettore)
{
    // Probe, channel and live slot all follow from the selector; any value other than Lambda2 is
    // taken as probe 1.
    const int p = selettore == ecu::Taratura::Lambda2 ? 1 : 0;
    const int canale = selettore == ecu::Taratura::Lambda2 ? ecu::Canale::Lambda2 : ecu::Canale::Lambda1;
    const QString &testoGiri = TestoLive(SlotGiri);
    const QString &testoLambda = TestoLive(SlotLambda1 + p);
    if (!ecu::TestoNumerico(testoGiri) || !ecu::TestoNumerico(testoLambda)) {
        // A reading the ECU did not give (a probe it reports off shows dashes): no sample.
        vista.MostroAvviso(AvvisoLambda::InformoS, Segnalazione("SEGNALAZIONE_31"));
        return;
    }
    const double v = shell::ConvertoTestoInNumero(testoLambda);
    const double giri = shell::ConvertoTestoInNumero(testoGiri);
    ecu::statoLive().UltimoValoreLambda = v;
    ecu::StatoApprendimento &e = ecu::statoApprendimento();
    // Separate tests rather than else branches: a phase that has just ended lets the next one run
    // on this same sample. The order of the four tests must follow the order of the phases.
    if (e.FaseApprendimento == FaseAttesaGiri)
        AttesaGiri(vista, giri);
    if (e.FaseApprendimento == FaseCampionamento)
        Campionamento(vista, canale, giri, v);
    if (e.FaseApprendimento == FaseVerifica)
        Verifica(vista, giri, v);
    if (e.FaseApprendimento == FaseCompletamento)
        Completamento(vista);
}

void InterrompoTaraturaLambda()
{
    int &taratura = ecu::stato().StatoTaratura;
    // Without this check, closing the screen with no learning under way would overwrite unsaved
    // changes of the probe, including values just learned.
    if (taratura != ecu::Taratura::Lambda1 && taratura != ecu::Taratura::Lambda2)
        return;
    RimettoValoriSalvati();
    taratura = ecu::Taratura::Nessuna;
}

void AnnullaLambda(VistaApprendimentoLambda &vista)
{
    VistaLambda &v = vista.VistaSonde();
    vista.MostroAvviso(AvvisoLambda::InformoS, QString());
    v.ImpostoTesto(TestoLambda::MsgLambda, Segnalazione("SEGNALAZIONE_36"));
    vista.MostroDatoTaratura(0, QString());
    vista.MostroDatoTaratura(1, QString());

    // The learned probe's four values back first: in the guided installation the probe's
    // selection below may show the other probe.
    RimettoValoriSalvati();
    const ecu::ParametriSonda &p = SondaAppresa();
    MostroLivello(vista, TestoLambda::LambdaMin, p.LambdaMin);
    MostroLivello(vista, TestoLambda::LambdaMax, p.LambdaMax);
    MostroSoglie(vista);

    if (shell::stato().ProceduraGuidataAttiva) {
        // The fitted choices shown are kept across the display and put back, quietly.
        int scelte[ecu::NumeroSonde];
        // Read before VisualizzoDatiLambda, which would otherwise replace the choices shown with
        // those of the set.
        for (int j = 0; j < ecu::NumeroSonde; ++j)
            scelte[j] = vista.SceltaMontata(j);
        VisualizzoDatiLambda(v, ecu::statoLive().SondaCorrente);
        vista.EnableTaratura();
        for (int j = 0; j < ecu::NumeroSonde; ++j) {
            // -1 means neither button of the pair was chosen, which has to be put back as no
            // selection and not as index -1.
            if (scelte[j] < 0)
                v.AzzeroOpzione(OpzioneLambda::AbilSens, j);
            else
                v.SelezionoOpzione(OpzioneLambda::AbilSens, j, scelte[j]);
        }
    } else {
        for (int j = 0; j < ecu::NumeroSonde; ++j)
            v.Abilito(ControlloLambda::Sonda, j, true);
        AbilitoSonda(vista, s().Sonda);
        v.Mostro(ControlloLambda::BoxS, 4 * s().Sonda + 2, true);
    }

    vista.LineaSoglia(0, std::nullopt);
    vista.LineaSoglia(1, std::nullopt);
    // Set before the buttons return, so that the learning no longer counts as running once the
    // screen can be left.
    ecu::stato().StatoTaratura = ecu::Taratura::Nessuna;
    TastiFuoriApprendimento(vista);
}

} // namespace screens
