// Feeds stub views of the two light screens, offscreen, the simulated ECU's light-mapping live
// answers (0x61 0xA8 and 0x61 0xA9) through the live-data interpreter, and prints the time of
// one 0xA8 answer decoded, shown and charted on ModiLight (its two small charts drawn by the
// chart library on plot areas of the screen's size), of one 0xA8 on MappaLight, of one 0xA9,
// and of the 0xA8 answers that move the chart window and redraw both charts in full after the
// scroll, each beside the 250 ms poll period: everything runs on the user-interface thread
// between two polls, so the charts must never make the polls wait.
#include "../Corsa.h"

#include "screens/automapping/VisteLightFinte.h"   // tests/screens/automapping
#include "simulator/LiveData.h"                    // tests/simulator

#include "ecu/Parametri.h"
#include "ecu/Stato.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "screens/automapping/BracciLight.h"
#include "shell/Stato.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const int Risposte = bench::Volte(20000, 200);
constexpr double PeriodoMs = 250.0;

void Stampo(const char *nome, double ms, int volte)
{
    std::printf("%-44s %9.4f ms  over %6d answers  (ratio %.5f of the %g ms poll)\n", nome, ms, volte,
                ms / PeriodoMs, PeriodoMs);
}

// Sample k of a drive: the engine speed, MAP and injection times sweeping, lambda swinging
// between rich and lean, the changeover values moving.
ecusim::ValoriLive Campione(int k)
{
    ecusim::ValoriLive v = ecusim::ValoriLight();
    const double f = std::sin(k / 15.0);
    v.giri = 2000 + int(1200 * f);
    v.map = 400 + int(250 * f);
    v.tempoBenzina = 1536 + int(700 * f);
    v.tempoGas = v.tempoBenzina + 60;
    v.lambda1 = 500 + int(400 * std::sin(k / 3.0));
    v.statoAlimentazione = 60 + k % 20;
    v.acqua = 560 + k % 30;
    return v;
}

QByteArray Risposta(std::uint8_t lid, int k)
{
    ecusim::DatiLive dati;
    dati.copione = Campione;
    dati.campione = k;
    return *dati.Rispondo(QByteArray(1, char(0x21)) + char(lid));
}

struct Misura
{
    double totale = 0, peggiore = 0;
    int volte = 0;

    void Aggiungo(double ms)
    {
        totale += ms;
        peggiore = std::max(peggiore, ms);
        ++volte;
    }
    double Media() const { return totale / std::max(1, volte); }
};

double Cronometro(const QByteArray &risposta)
{
    QElapsedTimer c;
    c.start();
    ecu::InterpretoDatiTempoReale(risposta);
    return double(c.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    QFile::copy(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), cartella.filePath(QStringLiteral("INGLESE.L93")));
    shell::stato().Lingua = QStringLiteral("INGLESE");
    shell::ImpostoEdizione(QStringLiteral("V93M"));
    ecu::ImpostoLimiti(ecu::parametri(), false);
    ecu::InizializzoCanali();
    screens::RegistroBracciLight();

    // Their answers pre-built, so that only the tool's work is timed.
    std::vector<QByteArray> a8, a9;
    for (int k = 0; k < Risposte; ++k) {
        a8.push_back(Risposta(0xA8, k));
        a9.push_back(Risposta(0xA9, k));
    }

    provalight::ModiLightFinta modi;
    ecu::ImpostoVideataInFronte(&modi);
    shell::stato().VideataAttiva = shell::CodiceVideata::ModiLight;
    modi.Apro();
    Misura puntoA8, scorrimentoA8, modiA9;
    for (int k = 0; k < Risposte; ++k) {
        const int finestra = ecu::statoLive().InizioFinestra;
        const double ms = Cronometro(a8[std::size_t(k)]);
        (ecu::statoLive().InizioFinestra != finestra ? scorrimentoA8 : puntoA8).Aggiungo(ms);
        modiA9.Aggiungo(Cronometro(a9[std::size_t(k)]));
        if (k % 1000 == 999) {
            modi.datiA8.clear();
            modi.datiA9.clear();
            modi.lambda.chiamate.clear();
            modi.benzina.chiamate.clear();
        }
    }

    provalight::MappaLightFinta mappa;
    ecu::ImpostoVideataInFronte(&mappa);
    shell::stato().VideataAttiva = shell::CodiceVideata::MappaLight;
    ecu::PreparoDatiLight();
    Misura mappaA8, mappaA9;
    for (int k = 0; k < Risposte; ++k) {
        mappaA8.Aggiungo(Cronometro(a8[std::size_t(k)]));
        mappaA9.Aggiungo(Cronometro(a9[std::size_t(k)]));
        if (k % 1000 == 999) {
            mappa.datiA8.clear();
            mappa.datiA9.clear();
            mappa.celle.clear();
        }
    }
    ecu::ImpostoVideataInFronte(nullptr);

    Stampo("ModiLight 0xA8: decoded, shown, one point", puntoA8.Media(), puntoA8.volte);
    Stampo("ModiLight 0xA8: slowest point", puntoA8.peggiore, puntoA8.volte);
    Stampo("ModiLight 0xA8: scroll and full redraw", scorrimentoA8.Media(), scorrimentoA8.volte);
    Stampo("ModiLight 0xA8: slowest scroll", scorrimentoA8.peggiore, scorrimentoA8.volte);
    Stampo("ModiLight 0xA9", modiA9.Media(), modiA9.volte);
    Stampo("MappaLight 0xA8", mappaA8.Media(), mappaA8.volte);
    Stampo("MappaLight 0xA9", mappaA9.Media(), mappaA9.volte);
    return 0;
}
