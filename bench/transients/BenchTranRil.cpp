// Feeds the online transient screen, offscreen, 10^4 live answers 0x61 0xA3 through the
// live-data interpreter as the simulated ECU's run gives them (the rpm sweep, the lambda 1
// swing, the states and cylinders moving, with the engine speed's arrows and the open-loop
// dots), and prints the time per answer, of the answers that rebuild the lambda strip chart
// on a new range and of those that scroll it by half its width, each beside the 250 ms
// polling period: everything runs on the user-interface thread, so all must fit well inside.
#include "../Corsa.h"
#include "../FileLavoroSani.h"

#include "simulator/LiveData.h"   // tests/simulator

#include "ecu/Parametri.h"
#include "ecu/Stato.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "screens/transients/TranRil.h"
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
    std::printf("%-44s %9.4f ms  over %6d answers  (%.3f %% of the %g ms period)\n", nome, ms, volte,
                ms / PeriodoMs * 100.0, PeriodoMs);
}

struct Misura
{
    double totale = 0, ricostruzioni = 0, scorrimenti = 0, peggiore = 0;
    int nRicostruzioni = 0, nScorrimenti = 0;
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
    screens::RegistroTranRil();
    shell::ImpostoEdizione(QStringLiteral("V93M"));

    screens::TranRil schermo;
    schermo.resize(1000, 700);
    ecu::Parametri &p = ecu::parametri();
    for (int i = 0; i < 17; ++i)
        p.BreakpointGiri[std::size_t(i)] = 800 + 200 * i;
    p.SegnaleGiriTranRil.Valore = 1;
    p.AbilSensoriTranRil.Valore = 0x11;

    ecusim::DatiLive live;
    live.copione = [](int k) {
        ecusim::ValoriLive v = ecusim::ValoriTransitori(ecusim::ValoriGenerati(k), k);
        // Now and then a swing past the range drawn, so that the chart is rebuilt on it.
        if (k % 97 == 0)
            v.lambda1 = 900 + (k % 5) * 200;
        return v;
    };
    const QByteArray richiesta("\x21\xA3", 2);
    auto &l = ecu::statoLive();
    const auto &lambda = l.CatalogoCanali[ecu::Canale::Lambda1];
    Misura m;
    for (int i = 0; i < Risposte; ++i) {
        const QByteArray risposta = *live.Rispondo(richiesta);
        const int finestra = l.InizioFinestra;
        const double alto = lambda.MassimoDisegnato, basso = lambda.MinimoDisegnato;
        QElapsedTimer cronometro;
        cronometro.start();
        ecu::InterpretoDatiTempoReale(risposta);
        const double ms = double(cronometro.nsecsElapsed()) / 1e6;
        m.totale += ms;
        m.peggiore = std::max(m.peggiore, ms);
        if (l.InizioFinestra != finestra) {
            m.scorrimenti += ms;
            ++m.nScorrimenti;
        } else if (lambda.MassimoDisegnato != alto || lambda.MinimoDisegnato != basso) {
            m.ricostruzioni += ms;
            ++m.nRicostruzioni;
        }
    }
    Stampo("0xA3 answer (mean)", m.totale / Risposte, Risposte);
    Stampo("0xA3 answer that rebuilds the chart (mean)", m.ricostruzioni / std::max(1, m.nRicostruzioni),
           m.nRicostruzioni);
    Stampo("0xA3 answer that scrolls the chart (mean)", m.scorrimenti / std::max(1, m.nScorrimenti), m.nScorrimenti);
    Stampo("slowest 0xA3 answer", m.peggiore, Risposte);
    return 0;
}
