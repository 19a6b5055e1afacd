// Feeds the lambda probe screen, offscreen, 10^4 live answers 0x61 0xA1 through the live-data
// interpreter while the threshold self-learning runs on a flat probe signal (a voltage probe
// that never crosses its thresholds stays in the verification, so every answer takes a sample
// and draws one chart point, and the chart scrolls by half its width every 150 answers), and
// prints the time per answer and of the answers that scroll, beside the 250 ms polling
// period: everything runs on the user-interface thread, so both must fit well inside it.
#include "../Corsa.h"
#include "../FileLavoroSani.h"

#include "simulator/LiveData.h"   // tests/simulator

#include "ecu/Apprendimento.h"
#include "ecu/Parametri.h"
#include "ecu/Stato.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "platform/Clock.h"
#include "screens/lambda/T_Lambda.h"
#include "shell/Stato.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const int Risposte = bench::Volte(10000, 100);
constexpr double PeriodoMs = 250.0;

void Stampo(const char *nome, double ms, int volte)
{
    std::printf("%-36s %9.4f ms  over %6d answers  (%.3f %% of the %g ms period)\n", nome, ms, volte,
                ms / PeriodoMs * 100.0, PeriodoMs);
}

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
    screens::RegistroT_Lambda();

    screens::T_Lambda schermo;
    schermo.resize(1000, 700);
    schermo.BoxLambda.setVisible(true);
    ecu::parametri().SondaLambda[0].ConfigSonda.Valore = 0;   // voltage probe
    ecu::stato().DatiTempoReale[0].Stato[0] = 1;
    schermo.IniTarLambda.Click();

    ecusim::DatiLive live;
    ecusim::CorsaLambda corsa;
    corsa.basso = corsa.alto = 450;
    live.copione = [&corsa](int k) { return ecusim::ValoriCorsaLambda(ecusim::ValoriGenerati(k), corsa, 0); };
    const QByteArray richiesta("\x21\xA1", 2);
    const auto passo = [&] {
        orologio.advance(PeriodoMs / 1000.0);
        ecu::InterpretoDatiTempoReale(*live.Rispondo(richiesta));
    };
    passo();
    schermo.AvantiLambda.Click();
    // Through the sampling into the verification, which this signal never ends.
    while (ecu::statoApprendimento().FaseApprendimento != 3)
        passo();

    double totale = 0, scorrimenti = 0, peggiore = 0;
    int nScorrimenti = 0;
    for (int i = 0; i < Risposte; ++i) {
        orologio.advance(PeriodoMs / 1000.0);
        const QByteArray risposta = *live.Rispondo(richiesta);
        const int finestra = ecu::statoLive().InizioFinestra;
        QElapsedTimer cronometro;
        cronometro.start();
        ecu::InterpretoDatiTempoReale(risposta);
        const double ms = double(cronometro.nsecsElapsed()) / 1e6;
        totale += ms;
        peggiore = std::max(peggiore, ms);
        if (ecu::statoLive().InizioFinestra != finestra) {
            scorrimenti += ms;
            ++nScorrimenti;
        }
    }
    if (ecu::stato().StatoTaratura != ecu::Taratura::Lambda1)
        std::printf("the learning ended before the last answer: the figures are not of the learning\n");
    Stampo("answer (mean)", totale / Risposte, Risposte);
    Stampo("answer that scrolls (mean)", scorrimenti / std::max(1, nScorrimenti), nScorrimenti);
    Stampo("slowest answer", peggiore, Risposte);
    platform::setClock(nullptr);
    return 0;
}
