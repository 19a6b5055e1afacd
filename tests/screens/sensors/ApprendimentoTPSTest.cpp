// The throttle self-learning on scripted live records and the fake clock, through a recording
// view: the phases and the calibration of the edge runs, the warning of an engine out of the
// required condition, a run across midnight, and the chart step with its half-width scroll.
#include "AmbienteSensori.h"

#include "ecu/Apprendimento.h"
#include "ecu/Stato.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "ecu/sensors/TaraturaTPS.h"
#include "screens/sensors/ApprendimentoTPS.h"

#include <QScopeGuard>

#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

using namespace screens;
using namespace provasensori;

namespace {

// The chart as the step drives it.
class GraficoFinto final : public ecu::VistaGraficoVideata
{
public:
    double LarghezzaScala() const override { return CampioniGraficoTPS; }
    void ScorroGrafico() override { ++scorrimenti; }
    void DisegnoAsseTempo(double basso, double alto) override { assi.push_back({basso, alto}); }
    void ImpostoScala(double, double) override { ++scale; }
    void DisegnoTraccia(const std::array<ecu::PuntoGrafico, ecu::NumeroPuntiVideata> &, int, int) override { ++tracce; }
    void TraccioLinea(double x, double y) override { linee.push_back({x, y}); }
    void DisegnoPunto(double x, double y) override { punti.push_back({x, y}); }

    int scorrimenti = 0, scale = 0, tracce = 0;
    std::vector<std::pair<double, double>> assi, linee, punti;
};

class VistaFinta final : public VistaApprendimentoTPS
{
public:
    void MostroMessaggio(const QString &testo) override { messaggio = testo; }
    void MostroAvviso(const QString &testo) override { avviso = testo; }
    void StatoPulsanti(bool inApprendimento) override { apprendimento = inApprendimento; }
    void FermoAvvioAutomatico() override { ++fermi; }
    void RidisegnoGrafico() override { ++ridisegni; }
    void MostroDatoTaratura(int indice, const QString &testo) override { dati[indice] = testo; }
    void LineeMinimo(std::optional<double> v) override { minimo = v; }
    void LineeMassimo(std::optional<double> v) override { massimo = v; }
    ecu::VistaGraficoVideata &GraficoLetture() override { return grafico; }

    QString messaggio, avviso;
    std::optional<bool> apprendimento;
    int fermi = 0, ridisegni = 0;
    std::map<int, QString> dati;
    std::optional<double> minimo, massimo;
    GraficoFinto grafico;
};

// One live record: the throttle reading and the engine speed; a reading of -1 is a record the
// ECU sent short ("--------").
struct Lettura
{
    int conteggi;
    int giri;
};
using Copione = std::vector<Lettura>;

constexpr double Periodo = 0.5;   // s between two throttle records

Copione operator+(Copione a, const Copione &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The reading held for so many seconds of records.
Copione Fermo(int conteggi, double secondi, int giri = 800)
{
    return Copione(std::size_t(std::lround(secondi / Periodo)), Lettura{conteggi, giri});
}

// A full press from the idle reading to the peak and back, at 2500 rpm on the way.
Copione Pressione(int riposo, int picco)
{
    const int mezzo = (riposo + picco) / 2;
    return {{mezzo, 2500}, {picco, 3000}, {mezzo, 2500}, {riposo, 900}, {riposo, 800}};
}

Copione Pressioni(int riposo, std::initializer_list<int> picchi)
{
    Copione c;
    for (int p : picchi)
        c = c + Pressione(riposo, p);
    return c;
}

// Readings crossing 700 at every record.
Copione Alternato(double secondi)
{
    Copione c;
    for (int i = 0; i < std::lround(secondi / Periodo); ++i)
        c.push_back({i % 2 ? 800 : 100, 800});
    return c;
}

const Copione Riposo100 = Fermo(100, 12);

struct Caso
{
    const char *nome;
    Copione copione;
    int fase;
    int accelerate;
    double minimo;
    double massimo;
    std::optional<double> offset = std::nullopt;    // a calibration computed: its set
    std::optional<double> ampl = std::nullopt;
    std::optional<double> bandaAlta = std::nullopt;
};

void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nome;
}

const Caso Casi[] = {
    {"Idle100Peaks900", Riposo100 + Pressioni(100, {900, 900, 900}) + Fermo(100, 3), 20, 3, 100, 900, 800, 4864},
    {"HighestOfThreePeaks", Riposo100 + Pressioni(100, {900, 950, 920}) + Fermo(100, 3), 20, 3, 100, 950, 800,
     3800.0 / 850 * 1024},
    {"InvertedIdle900", Fermo(900, 12) + Pressioni(900, {100, 100, 100}) + Fermo(900, 3), 20, 3, 900, 100, 7200,
     -4864},
    {"AlternatingIdleKeepsRestarting", Fermo(100, 1.5) + Alternato(15), 2, 0, -1, -1},
    {"IdleKeptSinceTheLastRestart", Fermo(100, 1.5) + Fermo(50, 2) + Alternato(3) + Fermo(120, 10.5), 10, 0, 120, -1},
    {"ZeroRpmOutsideTheIdleWindow", Fermo(100, 15, 0), 1, 0, -1, -1},
    {"Rpm1300OutsideTheIdleWindow", Fermo(100, 15, 1300), 1, 0, -1, -1},
    {"Rpm1299InsideTheIdleWindow", Fermo(100, 12, 1299), 10, 0, 100, -1},
    {"Reading250IsNoPress", Riposo100 + Copione{{250, 2000}, {100, 800}}, 10, 0, 100, -1},
    {"Press251HeldAt170IsNotReleased", Riposo100 + Copione{{251, 2000}, {170, 900}}, 10, 0, 100, -1},
    {"Press251ReleasedBelow170Counts", Riposo100 + Copione{{251, 2000}, {170, 900}, {169, 800}}, 10, 1, 100, 251},
    {"AfterPeak900APressTo800DoesNotCount", Riposo100 + Pressioni(100, {900, 800}), 10, 1, 100, 900},
    {"AfterPeak900APressTo990StartsAgainFromIt_BandCappedAt1023", Riposo100 + Pressioni(100, {900, 990}), 10, 1,
     100, 990, std::nullopt, std::nullopt, 1023},
    // The pedal back a count lower than the idle taken (a count of noise), or as far down as
    // the release band: released, and the learning goes on to its end.
    {"ReleasedOneBelowTheIdle", Riposo100 + Pressioni(99, {900, 900, 900}) + Fermo(99, 3), 20, 3, 100, 900, 800, 4864},
    {"ReleasedSeventyBelowTheIdle", Riposo100 + Pressioni(30, {900, 900, 900}) + Fermo(30, 3), 20, 3, 100, 900, 800,
     4864},
    {"InvertedReleasedOneAboveTheIdle", Fermo(900, 12) + Pressioni(901, {100, 100, 100}) + Fermo(901, 3), 20, 3, 900,
     100, 7200, -4864},
};

class Apprendimento : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        ecu::statoTPS().reset();
        ecu::statoApprendimento().reset();
        for (auto *c : {&p.OffsetTPS, &p.AmplTPS, &p.CostanteTPS})
            c->Valore = c->ValoreSalvato = 1;
    }
    // The next record, 0.5 s after the last one (across midnight when it comes), through the
    // learning step as the live arm runs it: only while the learning is on.
    void Record(Lettura l, bool conGrafico = false)
    {
        orologio.set(std::fmod(orologio.secondsSinceMidnight() + Periodo, 86400.0));
        auto &dato = ecu::stato().DatiTempoReale[0].Dato;
        dato[0] = l.conteggi < 0 ? ecu::TestoMancante() : ecu::TestoADestra(QString::number(l.conteggi));
        dato[1] = ecu::TestoADestra(QString::number(l.giri));
        if (ecu::stato().StatoTaratura != ecu::Taratura::TPS)
            return;
        if (conGrafico)
            PassoTaraturaTPS(vista);
        else
            ApprendoTPS(vista);
    }
    void Eseguo(const Copione &copione)
    {
        InizioTaraturaTPS(vista);
        for (const Lettura &l : copione)
            Record(l);
    }
    static QString Segnalazione(const char *chiave) { return Testo("SEGNALAZIONI", chiave); }

    VistaFinta vista;
    const ecu::StatoTPS &t = ecu::statoTPS();
    const ecu::StatoApprendimento &e = ecu::statoApprendimento();
    const ecu::StatoEcu &sessione = ecu::stato();
};

class RunApprendimento : public Apprendimento, public ::testing::WithParamInterface<Caso>
{
protected:
    void Controllo(const Caso &c)
    {
        EXPECT_EQ(e.FaseApprendimento, c.fase);
        EXPECT_EQ(t.ConteggioAccelerate, c.accelerate);
        EXPECT_DOUBLE_EQ(t.MinElTPS, c.minimo);
        EXPECT_DOUBLE_EQ(t.MaxElTPS, c.massimo);
        if (c.bandaAlta) {
            EXPECT_DOUBLE_EQ(t.BandaAltaTPS, *c.bandaAlta);
        }
        if (c.offset) {
            EXPECT_DOUBLE_EQ(p.OffsetTPS.Valore, *c.offset);
            EXPECT_DOUBLE_EQ(p.AmplTPS.Valore, *c.ampl);
            EXPECT_DOUBLE_EQ(p.CostanteTPS.Valore, 5600);
            EXPECT_EQ(sessione.StatoTaratura, ecu::Taratura::Nessuna);
            EXPECT_EQ(vista.messaggio, Segnalazione("SEGNALAZIONE_33"));
            EXPECT_EQ(vista.apprendimento, false);
        } else {
            // Nothing of the set changes before the third press.
            EXPECT_DOUBLE_EQ(p.OffsetTPS.Valore, 1);
            EXPECT_DOUBLE_EQ(p.AmplTPS.Valore, 1);
            EXPECT_EQ(sessione.StatoTaratura, ecu::Taratura::TPS);
        }
        for (auto *c : {&p.OffsetTPS, &p.AmplTPS, &p.CostanteTPS})
            EXPECT_DOUBLE_EQ(c->ValoreSalvato, 1);
    }
};

} // namespace

TEST_P(RunApprendimento, LearnsAsTheRunDrivesIt)
{
    Eseguo(GetParam().copione);
    Controllo(GetParam());
}

// The clock goes through midnight during the idle wait and the presses: the same learning.
TEST_P(RunApprendimento, ARunAcrossMidnightLearnsTheSame)
{
    orologio.set(86400.0 - 8.0);
    Eseguo(GetParam().copione);
    Controllo(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Casi, RunApprendimento, ::testing::ValuesIn(Casi),
                         [](const ::testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

TEST_F(Apprendimento, StartResetsTheLearningAndShowsItsFirstInstruction)
{
    Eseguo(Riposo100 + Pressioni(100, {900, 900, 900}) + Fermo(100, 3));
    ASSERT_EQ(sessione.StatoTaratura, ecu::Taratura::Nessuna);
    vista.minimo = 5;
    InizioTaraturaTPS(vista);
    EXPECT_EQ(sessione.StatoTaratura, ecu::Taratura::TPS);
    EXPECT_EQ(e.FaseApprendimento, 1);
    EXPECT_EQ(e.TempoFase, -1);
    EXPECT_EQ(e.TempoControllo, -1);
    EXPECT_EQ(t.MinElTPS, -1);
    EXPECT_EQ(t.MaxElTPS, -1);
    EXPECT_FALSE(t.TPSInvertito);
    EXPECT_EQ(t.BandaAltaTPS, -1);
    EXPECT_EQ(ecu::statoLive().CampioneVideata, -1);
    EXPECT_EQ(ecu::statoLive().InizioFinestra, 0);
    EXPECT_FALSE(vista.minimo);
    EXPECT_EQ(vista.apprendimento, true);
    EXPECT_EQ(vista.ridisegni, 2);
    EXPECT_EQ(vista.messaggio, Segnalazione("SEGNALAZIONE_30"));
}

TEST_F(Apprendimento, WarningFiveSecondsAfterStartingOutOfTheWindow_AtOnceWhenLeavingIt_ClearedByTheNextFrameInIt)
{
    InizioTaraturaTPS(vista);
    for (int i = 0; i < 10; ++i)
        Record({100, 0});   // 0 .. 4.5 s since the first
    EXPECT_TRUE(vista.avviso.isEmpty());
    Record({100, 0});
    EXPECT_EQ(vista.avviso, Segnalazione("SEGNALAZIONE_31"));
    Record({100, 800});
    EXPECT_TRUE(vista.avviso.isEmpty());
    EXPECT_EQ(e.FaseApprendimento, 1);
    Record({100, 1300});   // left after having been in it
    EXPECT_EQ(vista.avviso, Segnalazione("SEGNALAZIONE_31"));
    EXPECT_EQ(e.TempoFase, -1);

    // The same in the idle-value phase.
    for (const Lettura &l : Fermo(100, 3))
        Record(l);
    ASSERT_EQ(e.FaseApprendimento, 2);
    EXPECT_TRUE(vista.avviso.isEmpty());
    Record({100, 2000});
    EXPECT_EQ(vista.avviso, Segnalazione("SEGNALAZIONE_31"));
}

TEST_F(Apprendimento, ShortRecordWarnsAndTakesNoStep_ButAFinishedLearningStillEnds)
{
    Eseguo(Fermo(100, 1.5));
    ASSERT_EQ(e.FaseApprendimento, 2);
    const double fase = e.TempoFase;
    Record({-1, 800});
    EXPECT_EQ(vista.avviso, Segnalazione("SEGNALAZIONE_31"));
    EXPECT_EQ(e.FaseApprendimento, 2);
    EXPECT_EQ(e.TempoFase, fase);

    for (const Lettura &l : Fermo(100, 11) + Pressioni(100, {900, 900, 900}))
        Record(l);
    ASSERT_EQ(e.FaseApprendimento, 20);
    ASSERT_EQ(sessione.StatoTaratura, ecu::Taratura::TPS);
    for (int i = 0; i < 4; ++i)
        Record({-1, 800});
    EXPECT_EQ(sessione.StatoTaratura, ecu::Taratura::Nessuna);
    EXPECT_EQ(vista.messaggio, Segnalazione("SEGNALAZIONE_33"));
    EXPECT_TRUE(vista.avviso.isEmpty());
}

TEST_F(Apprendimento, LinesFollowTheLearnedValues_TheChartTakesAPointThenLines_The301stSampleScrolls)
{
    // The chart's period as the records' (0.5 s): one position a record, at its time.
    ecu::ImpostoTempoAcqDati([] { return 500; });
    const auto periodo = qScopeGuard([] { ecu::ImpostoTempoAcqDati({}); });
    InizioTaraturaTPS(vista);
    const Copione c = Riposo100 + Pressione(100, 900) + Fermo(100, 150.5 - 12 - 2.5);
    ASSERT_EQ(c.size(), 301u);
    for (std::size_t k = 0; k < 300; ++k) {
        Record(c[k], true);
        if (k == 22) {   // the last record before the 10 s of idle are over
            EXPECT_FALSE(vista.minimo);
            EXPECT_EQ(vista.dati[2], QString());
        }
    }
    EXPECT_EQ(vista.minimo, 100.0);
    EXPECT_EQ(vista.massimo, 900.0);
    EXPECT_EQ(vista.dati[2], QStringLiteral("100"));
    EXPECT_EQ(vista.dati[3], QStringLiteral("900"));
    auto &g = vista.grafico;
    ASSERT_EQ(g.punti.size(), 1u);
    EXPECT_EQ(g.punti[0].first, 0);
    ASSERT_EQ(g.linee.size(), 299u);
    EXPECT_EQ(g.linee[24], (std::pair<double, double>{25, 900}));   // the press's peak
    EXPECT_EQ(g.scorrimenti, 0);

    Record(c[300], true);
    EXPECT_EQ(ecu::statoLive().InizioFinestra, 150);
    EXPECT_EQ(g.scorrimenti, 1);
    ASSERT_EQ(g.assi.size(), 1u);
    EXPECT_EQ(g.assi[0], (std::pair<double, double>{75, 225}));   // record 300 at 150 s
    EXPECT_EQ(g.linee.back(), (std::pair<double, double>{150, 100}));
    // A fixed chart: never rescaled nor redrawn from its ring, its channel's range kept.
    EXPECT_EQ(g.scale + g.tracce, 0);
    const auto &tps = ecu::statoLive().CatalogoCanali[ecu::Canale::TPS];
    EXPECT_EQ(tps.MinimoScala, 0);
    EXPECT_EQ(tps.MassimoScala, 1024);
}

// The idle value taken with the pedal not at rest: a later reading further below it than the
// release band (70 counts) would open the throttle below 0 % at idle. The learning ends
// refused at that reading, telling the idle, the reading and the opening; the calibration
// stays as it was and the learning starts again.
TEST_F(Apprendimento, AnIdleAboveALaterReading_IsRefusedWithItsOpening_TheSetUnchanged_LearnedAgainAfter)
{
    struct CasoRifiuto
    {
        const char *nome;
        Copione copione;
        const char *idle, *lettura, *apertura;
    };
    const CasoRifiuto casi[] = {
        {"Straight", Fermo(206, 12) + Copione{{553, 2500}, {900, 3000}, {553, 2500}, {100, 900}}, "206", "100", "-15.3"},
        {"Inverted", Fermo(817, 12) + Copione{{470, 2500}, {123, 3000}, {470, 2500}, {923, 900}}, "817", "923", "-15.3"},
        {"JustBeyondTheBand", Riposo100 + Copione{{500, 2500}, {900, 3000}, {500, 2500}, {29, 900}}, "100", "29", "-8.9"},
    };
    for (const CasoRifiuto &c : casi) {
        SCOPED_TRACE(c.nome);
        Eseguo(c.copione);
        EXPECT_EQ(sessione.StatoTaratura, ecu::Taratura::Nessuna);
        EXPECT_EQ(vista.apprendimento, false);
        EXPECT_EQ(vista.messaggio,
                  Testo("T_TPS", "MSG_TPS.1").arg(QLatin1String(c.idle), QLatin1String(c.lettura), QLatin1String(c.apertura)));
        for (auto *r : {&p.OffsetTPS, &p.AmplTPS, &p.CostanteTPS})
            EXPECT_DOUBLE_EQ(r->Valore, 1);
    }
    Eseguo(Riposo100 + Pressioni(100, {900, 900, 900}) + Fermo(100, 3));
    EXPECT_EQ(vista.messaggio, Segnalazione("SEGNALAZIONE_33"));
    EXPECT_DOUBLE_EQ(p.OffsetTPS.Valore, 800);
    EXPECT_DOUBLE_EQ(p.AmplTPS.Valore, 4864);
}
