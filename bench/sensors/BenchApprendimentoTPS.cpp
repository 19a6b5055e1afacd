// Feeds the throttle screen, offscreen, scripted live answers 0x61 0x38 through the live-data
// interpreter while the self-learning runs, as the simulated ECU's throttle run gives them
// (idle, three full presses, the learning started again when it ends), and prints the time per
// answer (the learning step, its lines and one chart point) and the time of the answers that
// scroll the chart by half its width, each beside the 250 ms polling period: everything runs
// on the user-interface thread, so both must fit well inside it.
#include "../Corsa.h"
#include "../FileLavoroSani.h"

#include "../PassiGrafico.h"
#include "simulator/LiveData.h"   // tests/simulator

#include "ecu/Stato.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "platform/Clock.h"
#include "screens/sensors/T_TPS.h"
#include "shell/Stato.h"

#include <QApplication>
#include <QTemporaryDir>


namespace {

const int Risposte = bench::Volte(20000, 200);
constexpr double PeriodoMs = 250.0;
constexpr double PeriodoRecord = 0.5;   // s: the 0x38 record alternates with the status

void Stampo(const char *nome, double ms, int volte)
{
    bench::StampoPasso(nome, ms, volte, PeriodoMs);
}

// One 0x61 0x38 answer of the throttle run at t seconds through the interpreter, timed.
struct Misura : bench::MisuraPassi
{
    void Passo(double t)
    {
        const ecusim::ValoriLive v = ecusim::ValoriApprendimentoTPS(ecusim::ValoriLive(), t, false);
        const QByteArray risposta = QByteArray("\x61\x38", 2) + char(v.tpsConteggi & 0xFF) + char(v.tpsConteggi >> 8)
                                    + char(v.giri & 0xFF) + char(v.giri >> 8);
        MisuraPassi::Passo([&] { ecu::InterpretoDatiTempoReale(risposta); });
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    bench::ScrivoFileLavoro(cartella.path());
    ecu::InizializzoCanali();
    platform::FakeClock orologio;
    platform::setClock(&orologio);
    screens::RegistroT_TPS();

    screens::T_TPS schermo;
    schermo.resize(1000, 700);
    schermo.P_TPS.setVisible(true);
    ecu::stato().DatiTempoReale[0].Stato[0] = 1;

    Misura corse, lunga;
    // Whole learning runs, started again as each ends (about 55 answers each).
    double inizio = 0;
    for (int i = 0; i < Risposte; ++i) {
        if (ecu::stato().StatoTaratura != ecu::Taratura::TPS) {
            schermo.IniTarTPS.Click();
            inizio = orologio.secondsSinceMidnight();
        }
        orologio.advance(PeriodoRecord);
        corse.Passo(orologio.secondsSinceMidnight() - inizio);
    }
    // One learning held at idle after the idle value: the chart fills and scrolls every 150
    // answers.
    schermo.IniTarTPS.Click();
    for (int i = 0; i < Risposte; ++i) {
        orologio.advance(PeriodoRecord);
        lunga.Passo(0);
    }
    Stampo("learning runs: answer (mean)", corse.totale / Risposte, Risposte);
    Stampo("learning runs: slowest answer", corse.peggiore, Risposte);
    Stampo("long learning: answer (mean)", lunga.totale / Risposte, Risposte);
    Stampo("long learning: answer that scrolls (mean)", lunga.MediaScorrimenti(),
           lunga.nScorrimenti);
    Stampo("long learning: slowest answer", lunga.peggiore, Risposte);
    platform::setClock(nullptr);
    return 0;
}
