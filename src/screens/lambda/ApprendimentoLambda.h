#pragma once
// The threshold self-learning of the lambda probe shown on the online probe screen. With the
// engine held between 2000 and 4000 rpm it samples the probe's signal for 5 s and sets the
// lower and upper crossing thresholds from the samples' mean and spread, watches the signal
// cross them (10 times each way; a current-output probe is watched for 8 s instead), records
// the extremes as LambdaMin and LambdaMax and sets the thresholds once more from the samples
// of that verification. One step per live answer 0x61 0xA1 while StatoTaratura is 5 (probe 1)
// or 6 (probe 2), on the texts of the live record (slot 12 the engine speed, 13 and 14 the
// probes' signals) and the seconds-since-midnight clock.
//
// Phases (FaseApprendimento): 1 waiting for the engine speed (AvantiLambda leaves it with the
// speed in the window); 2 sampling; 3 verification; 4 completion, in the frame that ends 3.
// A phase that ends runs the next one in the same frame with the same sample. Outside the
// window phases 2 and 3 throw their statistics away, and a warning shows once 5 s have passed
// since the engine first left the window.
//
// Nothing is sent: the learned values stay in Valore as unsaved changes of the probe, which
// the screen's exit or guided buttons write. Cancelling puts the saved four values back.
#include "screens/lambda/Lambda.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace ecu {
struct CanaleCatalogo;
}

namespace screens {

// The engine-speed window of the learning (both ends in), the waits in seconds, and the
// crossings each way a voltage probe needs.
constexpr double GiriMinimiLambda = 2000;
constexpr double GiriMassimiLambda = 4000;
constexpr double AttesaAvvisoLambda = 5;
constexpr double AttesaCampionamentoLambda = 5;
constexpr double AttesaVerificaCorrente = 8;
constexpr int AttraversamentiRichiesti = 10;

// Which way the signal last crossed the thresholds.
namespace Lato {
constexpr std::uint8_t Sotto = 0;      // below SogliaLL
constexpr std::uint8_t Sopra = 1;      // above SogliaLH
constexpr std::uint8_t Nessuno = 2;    // no crossing yet
} // namespace Lato

// The statistics and crossing counters of the running phase. The sum is kept wide: a
// voltage probe that never crosses keeps the verification sampling until it is cancelled.
// Every store into the sum, the minimum and the maximum is a whole number (halves to even).
struct StatoApprendimentoLambda
{
    std::int64_t SommaLambda = 0;
    std::int32_t MinimoCampioniLambda = 0;
    std::int32_t MassimoCampioniLambda = 0;
    std::int32_t NumeroCampioniLambda = 0;
    std::uint8_t LatoAttraversamento = Lato::Nessuno;
    std::uint8_t AttraversamentiSalita = 0;
    std::uint8_t AttraversamentiDiscesa = 0;
    // The probe being learned (fixed from start to end) and, for the guided installation, the
    // probe buttons' enables before the start.
    int Sonda = 0;
    bool SondeAbilitate[ecu::NumeroSonde] = {false, false};

    void reset() { *this = StatoApprendimentoLambda(); }
};

StatoApprendimentoLambda &statoApprendimentoLambda();

// The buttons of the learning and of leaving the screen.
enum class TastoLambda { IniTarLambda, AvantiLambda, AnnullaLambda, Esci, EsciTar, IndietroTar, AvantiTar };
// The two warnings over the chart: InformoS (waiting and sampling), Informo (verification).
enum class AvvisoLambda { InformoS, Informo };

// What the learning does to the probe screen.
class VistaApprendimentoLambda
{
public:
    virtual ~VistaApprendimentoLambda() = default;
    // The probe area, as the display routine drives it.
    virtual VistaLambda &VistaSonde() = 0;
    virtual void AbilitoTasto(TastoLambda tasto, bool abilitato) = 0;
    virtual void MostroTasto(TastoLambda tasto, bool visibile) = 0;
    virtual bool SondaAbilitata(int sonda) const = 0;
    // The button of the probe's fitted pair selected (0 not fitted, 1 fitted), -1 neither.
    virtual int SceltaMontata(int sonda) const = 0;
    // A warning shown with its text, hidden with "".
    virtual void MostroAvviso(AvvisoLambda avviso, const QString &testo) = 0;
    // DatiTarLambda(indice).
    virtual void MostroDatoTaratura(int indice, const QString &testo) = 0;
    // Threshold line k (0 SogliaLL, 1 SogliaLH) across the chart at the value, or hidden.
    virtual void LineaSoglia(int k, std::optional<double> valore) = 0;
    // The chart blank: time axis inizio..fine seconds, the values' range up the side, the
    // samples' range across.
    virtual void PreparoGrafico(double inizio, double fine, const ecu::CanaleCatalogo &valori,
                                const ecu::CanaleCatalogo &campioni) = 0;
    // The guided selection of the probe (the screen's EnableTaratura).
    virtual void EnableTaratura() = 0;
};

// The start button: with status word 0 at 1 the learning starts on the probe shown;
// otherwise a beep and [T_Lambda] "MSG_LAMBDA.0", nothing else.
void IniTarLambda(VistaApprendimentoLambda &vista);

// Puts the screen into the learning of probe SondaCorrente: its controls disabled, the chart
// blank over 0..5000, LambdaMin and LambdaMax -1, counters and marks none, StatoTaratura 5 or 6,
// "SEGNALAZIONE_37", phase 1.
void InizioTaraturaLambda(VistaApprendimentoLambda &vista);

// The next button: with the engine speed a number in 2000..4000 the sampling starts; any other
// speed is ignored.
void AvantiLambda(VistaApprendimentoLambda &vista);

// One learning step on the present live record; selettore 5 (probe 1) or 6 (probe 2).
void ApprendoSoglieLambda(VistaApprendimentoLambda &vista, int selettore);

// The cancel button: the learning stopped, the probe's four saved values back.
void AnnullaLambda(VistaApprendimentoLambda &vista);

// The screen closes during a learning: the learning stops, the probe's four saved values
// back; nothing otherwise.
void InterrompoTaraturaLambda();

// The thresholds from the statistics: mean (rounded into SommaLambda), spread d = (max - min)
// / 15, SogliaLH = mean + d no higher than the maximum, SogliaLL = mean - d no lower than the
// minimum, into the probe's Valore.
void CalcoloSoglieLambda(ecu::ParametriSonda &sonda);

// The display range of a lambda channel around the samples min..max, r = (max - min) / 20:
// Int((min - r - 100) / 100) x 100 .. Int((max + r + 100) / 100) x 100, Int toward minus
// infinity.
std::pair<double, double> ScalaLambda(double minimo, double massimo);

} // namespace screens
