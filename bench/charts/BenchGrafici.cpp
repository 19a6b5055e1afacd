// Prepares the chart screen's four charts as a window move does (blank background and scale,
// grid, time axis, value axis) and draws a 301-sample trace in each, offscreen, then prints
// the time of one such move beside the 100 ms polling period and the 150 ms display tick:
// everything runs on the user-interface thread, so the move must fit well inside both.
// Then the redraw of the four charts from a chart history file of 1 000 and of 100 000
// records: the reader walks one window back from the end, so both must take the same time.
// Last, the chart screen's own display tick on its four panels when the newest sample reaches
// the window's edge: the 25 value labels, the window move with the four charts prepared, the
// reload of one window (301 records each) from the history file, and the plot step.
// And the recording's flush of a full buffer: 241 sample lines of the 23 channels a recording
// stores by default, appended to the acquisition file in one write, beside the 100 ms period
// of the poll whose answer triggers it.
#include "charts/Pannello.h"   // tests/charts

#include "charts/Pannelli.h"
#include "charts/Registrazione.h"
#include "charts/StatoGrafici.h"
#include "charts/VisualizzoDati.h"
#include "ecu/Stato.h"

#include "charts/Storico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "shell/Stato.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QApplication>
#include <QElapsedTimer>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Grafici = 4;
constexpr int Campioni = 301;
constexpr int Ripetizioni = 50;
constexpr double PeriodoMs = 100.0;
constexpr double TickMs = 150.0;

double Valore(int grafico, int n)
{
    return 500 + 400 * std::sin(n / (10.0 + grafico)) + 50 * std::sin(n / 3.0);
}

void Sposto(std::array<std::unique_ptr<charttests::Pannello>, Grafici> &pannelli, int finestra)
{
    for (int k = 0; k < Grafici; ++k) {
        charttests::Pannello &p = *pannelli[std::size_t(k)];
        p.Preparo(0, 1000, 0, 300, finestra * 0.1, (finestra + 300) * 0.1);
        p.GraficoC.PSet(0, Valore(k, finestra));
        for (int n = 1; n < Campioni; ++n)
            p.GraficoC.LineTo(n, Valore(k, finestra + n));
    }
}

// A history file of n records with the four charts' slots 0 to 3 filled.
void ScrivoStorico(int n)
{
    QByteArray testo;
    testo.reserve(qsizetype(n) * ecu::LunghezzaRecordStorico);
    for (int c = 1; c <= n; ++c) {
        testo += ecu::TestoADestra(QString::number(c)).toLatin1() + ecu::TestoADestra(QString::number(c * 0.1, 'f', 3)).toLatin1();
        for (int k = 0; k < ecu::NumeroSlotLive; ++k)
            testo += k < Grafici ? ecu::TestoADestra(QString::number(std::lround(Valore(k, c)))).toLatin1()
                                 : QByteArray(8, ' ');
        testo += "\r\n";
    }
    QFile file(shell::PercorsoProgramma(QString::fromLatin1(ecu::NomeFileStorico)));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(testo);
}

double Ridisegno(std::array<std::unique_ptr<charttests::Pannello>, Grafici> &pannelli, int n)
{
    ScrivoStorico(n);
    ecu::statoLive().InizioFinestra = n - 300;
    std::vector<charts::GraficoStorico<platform::PictureBox>> inUso;
    for (int k = 0; k < Grafici; ++k)
        inUso.push_back({k, &pannelli[std::size_t(k)]->GraficoC});
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < Ripetizioni; ++r) {
        for (int k = 0; k < Grafici; ++k)
            pannelli[std::size_t(k)]->Preparo(0, 1000, 0, 300, 0, 30);
        charts::RicaricoStorico<platform::PictureBox>(ecu::StoricoCanali, inUso, 0);
    }
    return double(t.nsecsElapsed()) / 1e6 / Ripetizioni;
}

// The chart screen's tick at the window's edge, repeated from the same state: window at 0,
// the newest sample 349 (the window moves to 50 and the reload reads samples 349 back to 49).
double TickAlBordo()
{
    QWidget schermo;
    platform::ControlArray<charts::PannelloGrafico> pannelli{QStringLiteral("Pann_Grafico")};
    platform::ControlArray<platform::Label> etichette{QStringLiteral("DatiMot")};
    for (int k = 0; k < Grafici; ++k) {
        charts::PannelloGrafico &p = pannelli.Load(k, &schermo);
        p.Move(0, 0, 6700, 4600);
        p.DispongoInterno();
    }
    for (int i = 0; i < 25; ++i)
        etichette.Load(i, &schermo);
    platform::PictureClip cancella;
    charts::PreparoSfondoGrafico(pannelli(0).GraficoC, cancella);
    charts::VistaPannelli vista(pannelli, cancella, etichette);

    ecu::InizializzoCanali();
    charts::ImpostoSelezionePredefinita();
    auto &grafici = ecu::stato().CanaliGrafici;
    const int canali[Grafici] = {0, 2, 1, 8};
    for (int k = 0; k < Grafici; ++k)
        grafici[std::size_t(k)] = {canali[k], -1, k};
    auto &catalogo = ecu::statoLive().CatalogoCanali;
    for (int c : canali) {
        catalogo[std::size_t(c)].MinimoScala = catalogo[std::size_t(c)].MinimoDisegnato = 0;
        catalogo[std::size_t(c)].MassimoScala = catalogo[std::size_t(c)].MassimoDisegnato = 1000;
    }
    for (int k = 0; k < Grafici; ++k)
        vista.PreparoGrafico(k, charts::ModoCanali().Scala(canali[k]), true);
    constexpr int Ultimo = 349;
    ScrivoStorico(Ultimo);
    const charts::TestiStato testi;
    auto &dati = ecu::stato().DatiTempoReale;
    const auto tick = [&] {
        ecu::statoLive().InizioFinestra = 0;
        ecu::statoLive().IndiceStorico = -1;
        ecu::statoLive().NuoviDatiGrafici = true;
        dati[1].Campione = Ultimo - 1;
        dati[0].Campione = Ultimo;
        for (int k = 0; k < ecu::NumeroSlotLive; ++k) {
            dati[0].Dato[std::size_t(k)] = ecu::TestoADestra(QString::number(std::lround(Valore(k % Grafici, Ultimo))));
            dati[1].Dato[std::size_t(k)] = dati[0].Dato[std::size_t(k)];
        }
        charts::TickVisDati(testi, vista);
    };
    tick();   // warm-up
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < Ripetizioni; ++r)
        tick();
    const double ms = double(t.nsecsElapsed()) / 1e6 / Ripetizioni;
    if (ecu::statoLive().InizioFinestra != 50)
        std::printf("the window did not move: the tick measured is not the one meant\n");
    return ms;
}

// The flush of a full recording buffer into a file that grows as a long recording's does.
double FlushRegistrazione()
{
    ecu::InizializzoCanali();
    charts::ImpostoSelezionePredefinita();
    QDir().mkpath(shell::PercorsoProgramma(QStringLiteral("ARCHIVI\\DIR_DATI\\FIAT\\PANDA")));
    charts::StatoGrafici &g = charts::statoGrafici();
    g.FileRegistrazione = shell::stato().PercorsoApp + QStringLiteral("\\ARCHIVI\\DIR_DATI\\FIAT\\PANDA\\AB123CD.ACQ");
    g.PercorsoRegistrazione = shell::PercorsoProgramma(QStringLiteral("ARCHIVI\\DIR_DATI\\FIAT\\PANDA\\AB123CD.ACQ"));
    ecu::StatoLive &l = ecu::statoLive();
    l.StatoRegistrazione = ecu::Registrazione::InCorso;
    const auto riempio = [&l](int giro) {
        for (int i = 0; i < ecu::NumeroVociStorico; ++i) {
            ecu::CampioneLive &c = l.BufferRegistrazione[std::size_t(i)];
            c.Campione = giro * ecu::NumeroVociStorico + i + 1;
            c.Tempo = (c.Campione - 1) / 10.0;
            for (int k = 0; k < 23; ++k)
                c.Dato[std::size_t(k)] = ecu::TestoADestra(QString::number(std::lround(Valore(k % Grafici, i))));
        }
        l.IndiceRegistrazione = ecu::NumeroVociStorico - 1;
    };
    riempio(0);
    charts::ScrivoAcquisizione();   // warm-up: the file and its titles
    QElapsedTimer t;
    qint64 ns = 0;
    for (int r = 1; r <= Ripetizioni; ++r) {
        riempio(r);
        t.start();
        charts::ScrivoAcquisizione();
        ns += t.nsecsElapsed();
    }
    if (charts::RigheNonScritte() != 0 || l.IndiceRegistrazione != -1)
        std::printf("the flush did not write: the time measured is not the one meant\n");
    return double(ns) / 1e6 / Ripetizioni;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Four charts of the screen's size: a quarter each of a 1024 x 768 client area.
    std::array<std::unique_ptr<charttests::Pannello>, Grafici> pannelli;
    for (auto &p : pannelli)
        p = std::make_unique<charttests::Pannello>(6300, 3900);

    Sposto(pannelli, 0);   // warm-up: fonts and images
    QElapsedTimer t;
    t.start();
    for (int r = 1; r <= Ripetizioni; ++r)
        Sposto(pannelli, 50 * r);
    const double ms = double(t.nsecsElapsed()) / 1e6 / Ripetizioni;
    std::printf("window move of %d charts with a %d-sample trace each: %.3f ms\n", Grafici, Campioni, ms);
    std::printf("  %.4f of the %g ms polling period, %.4f of the %g ms display tick\n", ms / PeriodoMs, PeriodoMs,
                ms / TickMs, TickMs);

    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    for (int n : {1000, 100000}) {
        const double r = Ridisegno(pannelli, n);
        std::printf("redraw of %d charts from a history of %d records: %.3f ms, %.4f of the %g ms display tick\n",
                    Grafici, n, r, r / TickMs, TickMs);
    }
    const double tick = TickAlBordo();
    std::printf("display tick at the window's edge (25 labels, window move of %d charts, reload of one window of "
                "301 records each from the history file, plot): %.3f ms\n", Grafici, tick);
    std::printf("  %.4f of the %g ms polling period, %.4f of the %g ms display tick\n", tick / PeriodoMs, PeriodoMs,
                tick / TickMs, TickMs);
    const double flush = FlushRegistrazione();
    std::printf("recording flush of %d sample lines of 23 channels into the acquisition file: %.3f ms\n",
                ecu::NumeroVociStorico, flush);
    std::printf("  %.4f of the %g ms polling period\n", flush / PeriodoMs, PeriodoMs);
    return 0;
}
