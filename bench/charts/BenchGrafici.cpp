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
// Then the screen online over a long run (seconds on the command line, 20 by default): the
// poll's mean period beside its setting, the closest two requests beside the pause between
// messages, and the display tick's own period and work.
#include "charts/Pannello.h"   // tests/charts
#include "../EcuSuFilo.h"
#include "LiveData.h"

#include "charts/Registrazione.h"
#include "charts/StatoGrafici.h"
#include "charts/VisualizzoDati.h"
#include "ecu/Stato.h"
#include "screens/charts/Pannelli.h"

#include "charts/Storico.h"
#include "ecu/live/DatiLive.h"
#include "charts/ModoGrafici.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/CollegamentoLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "ecu/live/TestiLive.h"
#include "kline/Richieste.h"
#include "kline/Trama.h"
#include "shell/Stato.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int Grafici = 4;
constexpr int Campioni = 301;
const int Ripetizioni = bench::Volte(50, 2);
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

// The chart screen's four panels and 25 value labels, its default selection with the four
// charts' channels on a 0..1000 scale, drawn by the screen's own view.
struct Schermo
{
    QWidget finestra;
    platform::ControlArray<screens::PannelloGrafico> pannelli{QStringLiteral("Pann_Grafico")};
    platform::ControlArray<platform::Label> etichette{QStringLiteral("DatiMot")};
    platform::PictureClip cancella;
    std::unique_ptr<screens::VistaPannelli> vista;

    Schermo()
    {
        for (int k = 0; k < Grafici; ++k) {
            screens::PannelloGrafico &p = pannelli.Load(k, &finestra);
            p.Move(0, 0, 6700, 4600);
            p.DispongoInterno();
        }
        for (int i = 0; i < 25; ++i)
            etichette.Load(i, &finestra);
        charts::PreparoSfondoGrafico(pannelli(0).GraficoC, cancella);
        vista = std::make_unique<screens::VistaPannelli>(pannelli, cancella, etichette);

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
        // The sample axis: a window of 300 samples in six divisions.
        catalogo[ecu::Canale::CAMPIONI].MinimoScala = 0;
        catalogo[ecu::Canale::CAMPIONI].MassimoScala = Campioni - 1;
        catalogo[ecu::Canale::CAMPIONI].Tacche = 6;
        for (int k = 0; k < Grafici; ++k)
            vista->PreparoGrafico(k, charts::ModoCanali().Scala(canali[k]), true);
    }
};

// The chart screen's tick at the window's edge, repeated from the same state: window at 0,
// the newest sample 349 (the window moves to 50 and the reload reads samples 349 back to 49).
double TickAlBordo()
{
    Schermo schermo;
    screens::VistaPannelli &vista = *schermo.vista;
    constexpr int Ultimo = 349;
    ScrivoStorico(Ultimo);
    const charts::TestiStato testi;
    auto &dati = ecu::stato().DatiTempoReale;
    const auto tick = [&] {
        ecu::statoLive().InizioFinestra = 0;
        ecu::statoLive().IndiceStorico = -1;
        ecu::statoLive().NuoviDatiGrafici = true;
        // The window is placed by the samples' measured times: the newest one, at the poll's
        // period, lies at position Ultimo, past the window's right edge.
        dati[1].Campione = Ultimo - 1;
        dati[1].Tempo = (Ultimo - 2) * PeriodoMs / 1000.0;
        dati[0].Campione = Ultimo;
        dati[0].Tempo = (Ultimo - 1) * PeriodoMs / 1000.0;
        for (int k = 0; k < ecu::NumeroSlotLive; ++k) {
            dati[0].Dato[std::size_t(k)] = ecu::TestoADestra(QString::number(std::lround(Valore(k % Grafici, Ultimo))));
            dati[1].Dato[std::size_t(k)] = dati[0].Dato[std::size_t(k)];
        }
        ecu::statoLive().CampioniRecenti[0] = dati[0];
        ecu::statoLive().IndiceCampioniRecenti = 0;
        charts::TickVisDati(testi, vista);
    };
    tick();   // warm-up
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < Ripetizioni; ++r)
        tick();
    const double ms = double(t.nsecsElapsed()) / 1e6 / Ripetizioni;
    if (ecu::statoLive().InizioFinestra != 50)
        std::printf("the window did not move (it starts at %d): the tick measured is not the one meant\n", int(ecu::statoLive().InizioFinestra));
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

// The chart screen online over a long run, against the simulated ECU pacing its bytes at
// 38400 baud: its channel list 0x21 0xA1 polled at TempoAcqDati as the screen's load sets the
// poll, each answer through the live-data interpreter (samples, history file, recording
// buffer), and the screen's display tick every 150 ms on its panels. The poll's mean period
// from the requests' stamps beside its setting, and the display tick's own period and work.
bool SondaggioLungo(QApplication &app, double secondi)
{
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    shell::ImpostoEdizione(QStringLiteral("93"));
    ecusim::EcuSimulata ecu;
    // The live records on 0x21, the chart screen's channel list among them.
    ecusim::InstalloDatiLive(ecu, ecu.live(),
                             std::function<std::optional<QByteArray>(ecusim::EcuSimulata &, const QByteArray &)>());
    bench::EcuSuFilo simulata(ecu);
    bench::PortaCronometrata porta;
    const std::optional<kline::ParametriLink> linea = bench::AproLinea(simulata, cartella.path(), porta, 38400);
    if (!linea)
        return false;
    ecu::CollegoDatiLive();
    Schermo schermo;
    const charts::TestiStato testi;
    shell::stato().VideataAttiva = shell::CodiceVideata::Grafici;
    kline::AvvioMotoreTimer();

    const QByteArray sondaggio = kline::CreoTrama(QByteArray(1, char(0x21)) + char(ecu::LidDatiGrafici));
    double inizio = -1, fine = -1;
    double campioneIniziale = 0;
    std::vector<double> tick, lavoro;
    QTimer visDati;
    QObject::connect(&visDati, &QTimer::timeout, [&] {
        const double t = porta.Adesso();
        tick.push_back(t);
        charts::TickVisDati(testi, *schermo.vista);
        lavoro.push_back(porta.Adesso() - t);
    });
    bool avviato = false;
    QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoStabilito, [&] {
        if (std::exchange(avviato, true))
            return;
        // After the link-up's own first send, as the screen's load comes after it.
        QTimer::singleShot(0, [&] {
            kline::StatoLink &k = kline::stato();
            k.PosCiclico = 0;
            k.MessaggiCiclici.fill({});
            k.MessaggiCiclici[0] = sondaggio;
            k.IntervalloCiclico = k.Parametri.TempoAcqDati;
            k.TimeOutCiclico = 2000;
            kline::ImpostoIntervalloInvio(k.IntervalloCiclico);
            ecu::StatoLive &l = ecu::statoLive();
            l.GraficoBloccato = false;
            l.NuoviDatiGrafici = false;
            l.MessaggioNuovo = false;
            inizio = porta.Adesso();
            campioneIniziale = l.NumeroCampione;
            visDati.start(int(TickMs));
            QTimer::singleShot(int(secondi * 1000), &app, [&] {
                fine = porta.Adesso();
                bench::Fine(0);
            });
        });
    });
    kline::AvvioCollegamento();
    const int esito = bench::CorroEntro(app, int(secondi * 1000) + 60000, "the poll");
    visDati.stop();
    const int risposte = int(ecu::statoLive().NumeroCampione - campioneIniziale);
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);
    if (esito != 0 || fine < 0) {
        std::fprintf(stderr, "the poll did not run (link up: %s)\n", avviato ? "yes" : "no");
        return false;
    }

    std::vector<double> invii;
    double piuVicine = 1e9, ultimaRichiesta = -1;
    for (const auto &e : porta.eventi) {
        if (!e.scritto || e.ms < inizio)
            continue;
        if (ultimaRichiesta >= 0)
            piuVicine = std::min(piuVicine, e.ms - ultimaRichiesta);
        ultimaRichiesta = e.ms;
        if (e.byte == sondaggio)
            invii.push_back(e.ms);
    }
    const int periodo = linea->TempoAcqDati;
    if (invii.size() < 2) {
        std::fprintf(stderr, "the poll sent %zu requests\n", invii.size());
        return false;
    }
    const double media = (invii.back() - invii.front()) / double(invii.size() - 1);
    std::printf("chart poll over %.1f s: %zu requests, %d answers taken as samples, mean period %.3f ms against its "
                "%d ms (%+.3f %%)\n",
                (fine - inizio) / 1000.0, invii.size(), risposte, media, periodo, (media / periodo - 1.0) * 100.0);
    std::printf("  closest two requests %.2f ms apart (pause between messages %d ms)\n", piuVicine, linea->MsgSuccessivi);
    // Steps much longer than the period: the event loop held (the schedule then starts again
    // from the late tick), or an answer lost; each one listed with SONDAGGIO_PASSI set.
    int lunghi = 0;
    double durataLunghi = 0;
    for (std::size_t i = 1; i < invii.size(); ++i) {
        const double passo = invii[i] - invii[i - 1];
        if (std::getenv("SONDAGGIO_PASSI") && (passo > 1.2 * periodo || passo < 0.8 * periodo))
            std::printf("    step %zu at %.1f ms: %.2f ms\n", i, invii[i], passo);
        if (passo > 1.5 * periodo) {
            ++lunghi;
            durataLunghi += passo;
        }
    }
    std::printf("  %d steps longer than 1.5 periods (%.0f ms in all): the event loop held, or an answer lost\n", lunghi,
                durataLunghi);
    if (tick.size() >= 2) {
        const double mediaTick = (tick.back() - tick.front()) / double(tick.size() - 1);
        double somma = 0, peggiore = 0;
        for (double l : lavoro) {
            somma += l;
            peggiore = std::max(peggiore, l);
        }
        std::printf("  display tick: %zu ticks, mean period %.3f ms against its %g ms, work %.3f ms a tick on "
                    "average, %.3f ms at worst\n",
                    tick.size(), mediaTick, TickMs, somma / double(lavoro.size()), peggiore);
    }
    return true;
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
    for (int n : {1000, bench::Volte(100000, 2000)}) {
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
    // The long run: seconds from the command line (300 for the figure in the README).
    const double secondi = argc > 1 ? std::atof(argv[1]) : bench::Breve() ? 1.0 : 20.0;
    return SondaggioLungo(app, secondi > 0 ? secondi : 20.0) ? 0 : 1;
}
