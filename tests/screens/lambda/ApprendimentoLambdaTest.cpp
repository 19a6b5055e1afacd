// The lambda threshold self-learning on scripted live texts and the fake clock, through a
// recording view: the thresholds and the chart range of the sampling, the engine-speed window,
// the restarts and warnings outside it, the verification of a current-output and of a voltage
// probe, the start refused, the cancel and a run across midnight.
#include "VistaLambdaFinta.h"
#include "screens/sensors/AmbienteSensori.h"

#include "ecu/Apprendimento.h"
#include "ecu/Stato.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "platform/forms/Pointer.h"
#include "screens/lambda/ApprendimentoLambda.h"

#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

using namespace screens;
using namespace provasensori;

namespace {

// What the learning leaves on the screen.
class VistaFinta final : public VistaApprendimentoLambda
{
public:
    VistaLambda &VistaSonde() override { return sonde; }
    void AbilitoTasto(TastoLambda t, bool a) override { abilitato[t] = a; }
    void MostroTasto(TastoLambda t, bool v) override { visibile[t] = v; }
    bool SondaAbilitata(int sonda) const override
    {
        // Looked up with find() because the method is const; a probe button that was never set
        // counts as disabled.
        const auto i = sonde.abilitato.find({ControlloLambda::Sonda, sonda});
        return i != sonde.abilitato.end() && i->second;
    }
    int SceltaMontata(int sonda) const override
    {
        // -1 stands for no choice made yet, which keeps it apart from the real choices 0 and 1.
        const auto i = sonde.bottone.find({OpzioneLambda::AbilSens, sonda});
        return i == sonde.bottone.end() ? -1 : i->second;
    }
    void MostroAvviso(AvvisoLambda a, const QString &testo) override { avvisi[a] = testo; }
    void MostroDatoTaratura(int indice, const QString &testo) override { dati[indice] = testo; }
    // An empty value means that the threshold line is not drawn, as at the start and after a
    // cancel.
    void LineaSoglia(int k, std::optional<double> valore) override { linee[k] = valore; }
    void PreparoGrafico(double inizio, double fine, const ecu::CanaleCatalogo &valori,
                        const ecu::CanaleCatalogo &campioni) override
    {
        // The scales are copied at the moment of the call, since the catalogue channels change
        // later. Keeping one entry per call lets a test check both how often the chart was drawn
        // and on which range.
        grafici.push_back({inizio, fine, valori.MinimoScala, valori.MassimoScala, campioni.MassimoScala});
    }
    void EnableTaratura() override { ++selezioniGuidate; }

    QString Messaggio() const { return sonde.Testo(TestoLambda::MsgLambda); }
    // A warning never shown and one cleared again both read as empty.
    QString Avviso(AvvisoLambda a) const { return avvisi.count(a) ? avvisi.at(a) : QString(); }

    struct Grafico
    {
        double inizio, fine, basso, alto, campioni;
    };
    VistaLambdaFinta sonde;
    std::map<TastoLambda, bool> abilitato, visibile;
    std::map<AvvisoLambda, QString> avvisi;
    std::map<int, QString> dati;
    std::map<int, std::optional<double>> linee;
    std::vector<Grafico> grafici;
    int selezioniGuidate = 0;
};

// One live record: the engine speed and the probe's signal as their texts.
struct Campione
{
    QString giri;
    QString lambda;
};
using Copione = std::vector<Campione>;

// One record per probe value, all at the same engine speed; the default 3000 lies inside the 2000
// to 4000 window.
Copione Valori(std::initializer_list<int> lambda, const char *giri = "3000")
{
    Copione c;
    for (int v : lambda)
        c.push_back({QString::fromLatin1(giri), QString::number(v)});
    return c;
}

Copione Ripetuto(int volte, int lambda, const char *giri = "3000")
{
    return Copione(std::size_t(volte), {QString::fromLatin1(giri), QString::number(lambda)});
}

Copione operator+(Copione a, const Copione &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The record counts in the tests rest on this step: 20 steps make the 5 s of the sampling and of
// the warning, 32 make the 8 s of the verification. The first record only sets the time mark, so 5
// s take 21 records.
constexpr double Periodo = 0.25;   // s between two live records

// Drives the learning as the live link would. Avvio brings it to phase 2, Campionamento runs the
// sampling into phase 3, and Eseguo feeds further records for the verification. The clock moves
// only in Record, so elapsed times are exact by construction.
class ApprendimentoLambda : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        // The learning state outlives a single test, so it is cleared here or a phase or time mark
        // would carry over into the next one.
        statoApprendimentoLambda().reset();
        ecu::statoApprendimento().reset();
        // A mark just past a hundredth: the link's test cuts it down, never up.
        orologio.set(36000.005);
        // The start is refused unless this status word is 1.
        ecu::stato().DatiTempoReale[0].Stato[0] = 1;
        // Current and saved values start equal and differ from what the learning computes, so a
        // cancel can be recognised by their return.
        for (ecu::ParametriSonda &s : p.SondaLambda) {
            s.LambdaMin.Valore = s.LambdaMin.ValoreSalvato = 100;
            s.LambdaMax.Valore = s.LambdaMax.ValoreSalvato = 900;
            s.SogliaLL.Valore = s.SogliaLL.ValoreSalvato = 400;
            s.SogliaLH.Valore = s.SogliaLH.ValoreSalvato = 500;
        }
        // The stub reports a button it has never been told about as disabled, and the learning
        // gives the buttons back as it found them.
        for (int j = 0; j < 2; ++j)
            vista.sonde.Abilito(ControlloLambda::Sonda, j, true);
    }
    // The next live record, so many seconds after the last one (across midnight when it
    // comes), through the step as the live arm runs it: only while the learning is on.
    void Record(const Campione &c, double dopo = Periodo)
    {
        // The clock counts seconds since midnight, so it wraps: 86397.755 plus 5 becomes 2.755.
        orologio.set(std::fmod(orologio.secondsSinceMidnight() + dopo, 86400.0));
        auto &dato = ecu::stato().DatiTempoReale[0].Dato;
        dato[12] = ecu::TestoADestra(c.giri);
        // The probe signals sit side by side after the engine speed: index 13 for probe 0 and 14
        // for probe 1.
        dato[13 + ecu::statoLive().SondaCorrente] = ecu::TestoADestra(c.lambda);
        // Read anew for each record: once the learning completes, further records change the live
        // texts but no longer run the step.
        const int taratura = ecu::stato().StatoTaratura;
        if (taratura == ecu::Taratura::Lambda1 || taratura == ecu::Taratura::Lambda2)
            ApprendoSoglieLambda(vista, taratura);
    }
    void Eseguo(const Copione &copione, double dopo = Periodo)
    {
        for (const Campione &c : copione)
            Record(c, dopo);
    }
    // Started on the probe and past phase 1 with the engine at 3000 rpm.
    void Avvio(int sonda = 0)
    {
        // Has to be set before the start, which takes the probe to learn from it.
        ecu::statoLive().SondaCorrente = sonda;
        IniTarLambda(vista);
        // A failed ASSERT leaves only this helper, not the calling test, which is why tests check
        // the phase again where they depend on it.
        ASSERT_EQ(ecu::stato().StatoTaratura, sonda == 0 ? ecu::Taratura::Lambda1 : ecu::Taratura::Lambda2);
        // AvantiLambda reads the speed from the live text, so the text must be in place first or
        // the phase stays at 1.
        ecu::stato().DatiTempoReale[0].Dato[12] = ecu::TestoADestra(QStringLiteral("3000"));
        AvantiLambda(vista);
        ASSERT_EQ(e.FaseApprendimento, 2);
    }
    // Phase 2 over n samples spread on exactly its 5 s, the last one ending it.
    void Campionamento(const Copione &campioni)
    {
        // The first sample sets the time mark; the others share the 5 s equally, so three samples
        // come 2.5 s apart. At least two are needed to end the phase.
        Record(campioni.front());
        for (std::size_t i = 1; i < campioni.size(); ++i)
            Record(campioni[i], AttesaCampionamentoLambda / double(campioni.size() - 1));
    }
    static QString Segnalazione(const char *chiave) { return Testo("SEGNALAZIONI", chiave); }
    int Fase() const { return e.FaseApprendimento; }

    VistaFinta vista;
    // References to the shared states, so the tests see each change without fetching them again.
    const ecu::StatoApprendimento &e = ecu::statoApprendimento();
    const StatoApprendimentoLambda &a = statoApprendimentoLambda();
    ecu::ParametriSonda &s0 = p.SondaLambda[0];
};

// ---- the sampling: thresholds and chart range ------------------------------------------------

struct CasoSoglie
{
    const char *nome;
    Copione campioni;
    // Both come from the rounded mean, plus and minus a fifteenth of the span: 100 and 800 give
    // 450 and 700 / 15 = 46.67, hence 496.67 and 403.33.
    double sogliaLH, sogliaLL;
    double basso, alto;       // the channel's new display range
    bool mezzanotte = false;  // the sampling runs across midnight
};

// GoogleTest finds this by overload and prints the case name in its messages instead of the raw
// bytes of the structure.
void PrintTo(const CasoSoglie &c, std::ostream *os)
{
    *os << c.nome;
}

class SoglieLambda : public ApprendimentoLambda, public ::testing::WithParamInterface<CasoSoglie>
{
};

TEST_P(SoglieLambda, TheSamplingSetsBothThresholdsAndTheChartRange_TheLastSampleIsTheFirstOfTheVerification)
{
    const CasoSoglie &c = GetParam();
    // Avvio does not move the clock, so the first sample falls at 86397.755 and the last one after
    // midnight. A plain difference of the two times would be negative and the sampling would not
    // end.
    if (c.mezzanotte)
        orologio.set(86397.505);
    Avvio();
    Campionamento(c.campioni);
    ASSERT_EQ(Fase(), 3);
    EXPECT_NEAR(s0.SogliaLH.Valore, c.sogliaLH, 0.005);
    EXPECT_NEAR(s0.SogliaLL.Valore, c.sogliaLL, 0.005);
    const auto &lambda1 = ecu::statoLive().CatalogoCanali[ecu::Canale::Lambda1];
    EXPECT_EQ(lambda1.MinimoScala, c.basso);
    EXPECT_EQ(lambda1.MassimoScala, c.alto);
    // The chart drawn again on the new range from sample 0, the lines across it.
    ASSERT_EQ(vista.grafici.size(), 2u);
    // The first chart is the blank one of the start; this second one must already use the new
    // range, so the channel has to be rescaled before drawing.
    EXPECT_EQ(vista.grafici[1].basso, c.basso);
    EXPECT_EQ(vista.grafici[1].alto, c.alto);
    EXPECT_EQ(vista.grafici[1].campioni, 300);
    EXPECT_EQ(ecu::statoLive().CampioneVideata, -1);
    EXPECT_EQ(ecu::statoLive().InizioFinestra, 0);
    EXPECT_EQ(vista.linee[0], s0.SogliaLL.Valore);
    EXPECT_EQ(vista.linee[1], s0.SogliaLH.Valore);
    EXPECT_EQ(vista.sonde.Testo(TestoLambda::SogliaLH), ecu::FormattoNumero(s0.SogliaLH.Valore, QStringLiteral("#0")).rightJustified(5));
    EXPECT_EQ(vista.Messaggio(), Segnalazione("SEGNALAZIONE_38"));
    // The sample that ended the sampling is the verification's first.
    EXPECT_EQ(a.NumeroCampioniLambda, 1);
    // The sum starts over with the closing sample alone; carrying the sampling's total over would
    // distort the mean of the verification.
    EXPECT_EQ(a.SommaLambda, c.campioni.back().lambda.toInt());
    EXPECT_EQ(e.TempoFase, ecu::NessunaMarca);
}

// A mean ending in one half goes to the even number: 450.5 to 450, 451.5 to 452. The thresholds
// are then held within the samples: for 450 and 451 the lower one would be 449.93 and stays at
// 450. Nineteen 100s and one 0 have mean 95 and step 6.67, so 101.67 is held to 100.
INSTANTIATE_TEST_SUITE_P(
    Campioni, SoglieLambda,
    ::testing::Values(CasoSoglie{"Flat450", Valori({450, 450, 450}), 450, 450, 300, 500},
                      CasoSoglie{"Flat0", Valori({0, 0}), 0, 0, -100, 100},
                      CasoSoglie{"Samples100And800", Valori({100, 800}), 496.67, 403.33, -100, 900},
                      CasoSoglie{"Mean450Point5RoundsTo450", Valori({450, 451}), 450 + 1.0 / 15, 450, 300, 500},
                      CasoSoglie{"Mean451Point5RoundsTo452", Valori({451, 452}), 452, 452 - 1.0 / 15, 300, 500},
                      CasoSoglie{"NineteenOf100AndOne0_HeldToTheExtremes", Valori({0}) + Ripetuto(19, 100), 100,
                                 88.33, -200, 200},
                      CasoSoglie{"AcrossMidnight", Valori({100, 800}), 496.67, 403.33, -100, 900, true}),
    [](const ::testing::TestParamInfo<CasoSoglie> &i) { return std::string(i.param.nome); });

TEST_F(ApprendimentoLambda, ScaleOfTheSamples_IntRoundsTowardMinusInfinity)
{
    EXPECT_EQ(ScalaLambda(300, 800), std::make_pair(100.0, 900.0));
    EXPECT_EQ(ScalaLambda(100, 800), std::make_pair(-100.0, 900.0));
    // The negative case separates rounding down from cutting toward zero: -50 goes to the hundred
    // -100, with a hundred either side giving -200 to 0. Cutting would give 0 and the range -100
    // to 100.
    EXPECT_EQ(ScalaLambda(-50, -50), std::make_pair(-200.0, 0.0));
}

// ---- the engine-speed window ----------------------------------------------------------------

struct CasoFinestra
{
    const char *giri;
    bool dentro;
};

void PrintTo(const CasoFinestra &c, std::ostream *os)
{
    *os << c.giri;
}

class FinestraLambda : public ApprendimentoLambda, public ::testing::WithParamInterface<CasoFinestra>
{
};

// Both ends belong to the window, and a speed text that is not a number counts as outside it.
TEST_P(FinestraLambda, NextAndSamplingTakeTheSpeedOnlyWithin2000To4000)
{
    const CasoFinestra &c = GetParam();
    IniTarLambda(vista);
    ecu::stato().DatiTempoReale[0].Dato[12] = ecu::TestoADestra(QString::fromLatin1(c.giri));
    AvantiLambda(vista);
    EXPECT_EQ(Fase(), c.dentro ? 2 : 1);
    // A refused step leaves the button on screen, so that it can be pressed again once the speed
    // is right.
    EXPECT_EQ(vista.visibile[TastoLambda::AvantiLambda], !c.dentro);

    // Forced, because the cases outside the window were held in phase 1 and the sampling has to be
    // tried with them too.
    ecu::statoApprendimento().FaseApprendimento = 2;
    Eseguo(Valori({450, 460}, c.giri));
    EXPECT_EQ(a.NumeroCampioniLambda, c.dentro ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Giri, FinestraLambda,
                         ::testing::Values(CasoFinestra{"2000", true}, CasoFinestra{"4000", true},
                                           CasoFinestra{"1999.9", false}, CasoFinestra{"4000.1", false},
                                           CasoFinestra{"--------", false}),
                         [](const ::testing::TestParamInfo<CasoFinestra> &i) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // 1999.9 becomes Rpm1999_9. The cast is needed because isdigit is
                             // undefined for negative char values.
                             std::string n = i.param.giri;
                             for (char &ch : n)
                                 ch = std::isdigit(static_cast<unsigned char>(ch)) ? ch : '_';
                             return "Rpm" + n;
                         });

TEST_F(ApprendimentoLambda, LeavingTheWindowAfter4sOfSampling_TheNext5sStartAtTheReturn)
{
    Avvio();
    // The first of the 17 records starts the count and the other 16 add 0.25 s each.
    Eseguo(Ripetuto(17, 450));   // 4 s
    Eseguo(Ripetuto(1, 450, "1500"));
    // Leaving the window throws away the samples and the time mark together, so the mean never
    // mixes two separate stretches. The exit is too short for a warning.
    EXPECT_EQ(a.NumeroCampioniLambda, 0);
    EXPECT_EQ(e.TempoFase, ecu::NessunaMarca);
    EXPECT_TRUE(vista.Avviso(AvvisoLambda::InformoS).isEmpty());
    Eseguo(Ripetuto(20, 450));   // the return and 4.75 s after it
    EXPECT_EQ(Fase(), 2);
    EXPECT_EQ(a.NumeroCampioniLambda, 20);
    Eseguo(Ripetuto(1, 450));    // 5 s after the return
    EXPECT_EQ(Fase(), 3);
}

TEST_F(ApprendimentoLambda, OutsideTheWindow_TheWarningAfter5s_NotClearedBySamplingSoALaterExitWarnsAtOnce)
{
    IniTarLambda(vista);
    // Phase 1: out for 4.75 s, no warning; at 5 s the warning; back in, it goes.
    Eseguo(Ripetuto(20, 450, "1500"));
    EXPECT_TRUE(vista.Avviso(AvvisoLambda::InformoS).isEmpty());
    Eseguo(Ripetuto(1, 450, "1500"));
    EXPECT_EQ(vista.Avviso(AvvisoLambda::InformoS), Segnalazione("SEGNALAZIONE_31"));
    Eseguo(Ripetuto(1, 450));
    EXPECT_TRUE(vista.Avviso(AvvisoLambda::InformoS).isEmpty());
    // In phase 1 coming back also clears the mark, so the next exit gets its full 5 s.
    EXPECT_EQ(e.TempoControllo, ecu::NessunaMarca);

    // Phase 2: a first exit marks the time; a second one 5 s later warns at once.
    AvantiLambda(vista);
    Eseguo(Ripetuto(1, 450, "1500"));
    const double marca = e.TempoControllo;
    EXPECT_NE(marca, ecu::NessunaMarca);
    // The return starts a new sampling that reaches only 4.5 s, so phase 2 is still running. The
    // mark of the exit stays, and the next record falls 5 s after it.
    Eseguo(Ripetuto(19, 450));
    EXPECT_EQ(e.TempoControllo, marca);
    Eseguo(Ripetuto(1, 450, "4500"));
    EXPECT_EQ(vista.Avviso(AvvisoLambda::InformoS), Segnalazione("SEGNALAZIONE_31"));
    EXPECT_EQ(Fase(), 2);

    // Phase 3 warns in Informo; its first frame in the window hides the sampling's warning.
    Campionamento(Valori({100, 800}));
    ASSERT_EQ(Fase(), 3);
    EXPECT_TRUE(vista.Avviso(AvvisoLambda::InformoS).isEmpty());
    Eseguo(Ripetuto(1, 450, "1500"));
    EXPECT_EQ(vista.Avviso(AvvisoLambda::Informo), Segnalazione("SEGNALAZIONE_31"));
    // The 800 that closed the sampling had counted as an upward crossing; leaving the window
    // discards it, so the verification starts over.
    EXPECT_EQ(a.LatoAttraversamento, Lato::Nessuno);
    EXPECT_EQ(a.AttraversamentiSalita, 0);
}

TEST_F(ApprendimentoLambda, ALiveTextThatIsNotANumber_WarnsAndTakesNoSample)
{
    Avvio();
    Eseguo(Ripetuto(3, 450));
    // The speed is valid and only the probe text is missing. Unlike an exit from the window, this
    // warns without the 5 s wait and keeps the samples already taken.
    Record({QStringLiteral("3000"), ecu::TestoMancante()});
    EXPECT_EQ(vista.Avviso(AvvisoLambda::InformoS), Segnalazione("SEGNALAZIONE_31"));
    EXPECT_EQ(a.NumeroCampioniLambda, 3);
    EXPECT_EQ(Fase(), 2);
    Eseguo(Ripetuto(1, 450));
    EXPECT_EQ(a.NumeroCampioniLambda, 4);
}

// ---- the verification and the completion --------------------------------------------------------

TEST_F(ApprendimentoLambda, CurrentOutputProbe_Verifies8sOfFrames_ThenCompletesInTheSameFrame)
{
    // With this setting the verification runs for a fixed time; the voltage probe tests below are
    // completed by counting crossings instead.
    s0.ConfigSonda.Valore = 1;
    Avvio();
    Campionamento(Valori({300, 700}));   // the last one, 700, starts the 8 s
    ASSERT_EQ(Fase(), 3);
    // 31 records after the 700 make 7.75 s, one step short of the end.
    Eseguo(Valori({650, 250, 900, 500}) + Ripetuto(27, 500));
    EXPECT_EQ(Fase(), 3);
    EXPECT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::Lambda1);
    Eseguo(Ripetuto(1, 500));   // 8 s
    EXPECT_EQ(Fase(), 4);
    EXPECT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::Nessuna);
    // The extremes come from the verification only. The thresholds are likewise computed again,
    // replacing the sampling's 526.67 and 473.33.
    EXPECT_EQ(s0.LambdaMin.Valore, 250);
    EXPECT_EQ(s0.LambdaMax.Valore, 900);
    // The thresholds from the verification's 33 samples: mean 17000 / 33 = 515, d = 650 / 15.
    EXPECT_NEAR(s0.SogliaLH.Valore, 515 + 650.0 / 15, 0.005);
    EXPECT_NEAR(s0.SogliaLL.Valore, 515 - 650.0 / 15, 0.005);
    EXPECT_EQ(vista.Messaggio(), Segnalazione("SEGNALAZIONE_39"));
    EXPECT_EQ(vista.sonde.Testo(TestoLambda::LambdaMax).trimmed(), QStringLiteral("900"));
    EXPECT_EQ(vista.linee[1], s0.SogliaLH.Valore);
    EXPECT_TRUE(vista.abilitato[TastoLambda::IniTarLambda]);
    EXPECT_FALSE(vista.visibile[TastoLambda::AnnullaLambda]);
    EXPECT_TRUE(vista.abilitato[TastoLambda::Esci]);
    EXPECT_FALSE(vista.abilitato[TastoLambda::AvantiTar]);
    EXPECT_TRUE(vista.sonde.Acceso(ControlloLambda::Sonda, 1));
    EXPECT_TRUE(vista.sonde.Acceso(ControlloLambda::BoxInfLambda, 0));
    // Unsaved changes of the probe: nothing else.
    EXPECT_NE(s0.SogliaLH.Valore, s0.SogliaLH.ValoreSalvato);
    // Completion only changes values in memory; nothing is started on the queue, and the saved
    // copies still hold the old thresholds.
    EXPECT_TRUE(coda.avvii.empty());
}

TEST_F(ApprendimentoLambda, VoltageProbe_TheFirstCrossingCounts_RepeatsCountOnce_TenEachWayComplete)
{
    Avvio();
    Campionamento(Valori({100, 800}));   // LL 403.33, LH 496.67; the 800 crosses upward
    ASSERT_EQ(Fase(), 3);
    EXPECT_EQ(a.AttraversamentiSalita, 1);
    EXPECT_EQ(a.LatoAttraversamento, Lato::Sopra);
    // 450 lies between the thresholds and does not change the side, so the 497 after it, though
    // above 496.67, is no new crossing.
    Eseguo(Valori({800, 850, 450, 497}));
    EXPECT_EQ(a.AttraversamentiSalita, 1);
    EXPECT_EQ(s0.LambdaMax.Valore, 850);
    // -1 is the mark set at the start for a minimum not yet found; 450 has not reached the lower
    // threshold.
    EXPECT_EQ(s0.LambdaMin.Valore, -1);
    // 403 is just below 403.33 and counts as the downward crossing; 150 stays on that side and
    // only lowers the minimum.
    Eseguo(Valori({403, 150}));
    EXPECT_EQ(a.AttraversamentiDiscesa, 1);
    EXPECT_EQ(s0.LambdaMin.Valore, 150);
    // One crossing each way has been counted already, so eight pairs bring both to nine.
    for (int k = 0; k < 8; ++k)
        Eseguo(Valori({700, 200}));
    EXPECT_EQ(a.AttraversamentiSalita, 9);
    EXPECT_EQ(a.AttraversamentiDiscesa, 9);
    // The tenth upward crossing is not enough by itself; the downward count has to reach ten as
    // well.
    Eseguo(Valori({700}));
    EXPECT_EQ(Fase(), 3);
    Eseguo(Valori({200}));
    EXPECT_EQ(Fase(), 4);
    EXPECT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::Nessuna);
    EXPECT_EQ(s0.LambdaMin.Valore, 150);
    EXPECT_EQ(s0.LambdaMax.Valore, 850);
}

TEST_F(ApprendimentoLambda, Guided_CompletionGivesTheProbeButtonsBackAsTheyWere)
{
    shell::stato().ProceduraGuidataAttiva = true;
    // Disabled before the start, so that completion can be seen to restore the earlier state and
    // not simply enable both buttons.
    vista.sonde.Abilito(ControlloLambda::Sonda, 1, false);
    s0.ConfigSonda.Valore = 1;
    Avvio();
    EXPECT_FALSE(vista.sonde.Acceso(ControlloLambda::Sonda, 0));
    Campionamento(Valori({300, 700}));
    Eseguo(Ripetuto(32, 500));
    ASSERT_EQ(Fase(), 4);
    EXPECT_TRUE(vista.sonde.Acceso(ControlloLambda::Sonda, 0));
    EXPECT_FALSE(vista.sonde.Acceso(ControlloLambda::Sonda, 1));
    // The guided installation goes on with AvantiTar, the reverse of a free run, where Esci is
    // enabled.
    EXPECT_FALSE(vista.abilitato[TastoLambda::Esci]);
    EXPECT_TRUE(vista.abilitato[TastoLambda::AvantiTar]);
}

// ---- start and cancel ------------------------------------------------------------------------

TEST_F(ApprendimentoLambda, StartWithStatusWord0Not1_BeepsAndShowsTheScreensMessage)
{
    ecu::stato().DatiTempoReale[0].Stato[0] = 2;
    // The counter keeps running across tests, so only the difference means anything.
    const int beep = platform::beepCount();
    IniTarLambda(vista);
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(vista.Messaggio(), Testo("T_Lambda", "MSG_LAMBDA.0"));
    EXPECT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::Nessuna);
    // The refusal comes before any change: no button is touched and the probe's extremes are not
    // reset to -1.
    EXPECT_TRUE(vista.abilitato.empty());
    EXPECT_EQ(s0.LambdaMin.Valore, 100);
}

TEST_F(ApprendimentoLambda, StartOnProbe2_ItsControlsDisabled_TheChartBlankOver0To5000)
{
    // Set to a value other than 5000 to prove that the blank chart does not take over the
    // channel's previous range.
    ecu::statoLive().CatalogoCanali[ecu::Canale::Lambda2].MassimoScala = 1200;
    ecu::statoLive().SondaCorrente = 1;
    IniTarLambda(vista);
    EXPECT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::Lambda2);
    EXPECT_EQ(Fase(), 1);
    EXPECT_EQ(vista.Messaggio(), Segnalazione("SEGNALAZIONE_37"));
    // Only the chosen probe is reset to -1; the other one keeps its 100.
    EXPECT_EQ(p.SondaLambda[1].LambdaMin.Valore, -1);
    EXPECT_EQ(p.SondaLambda[1].LambdaMax.Valore, -1);
    EXPECT_EQ(s0.LambdaMin.Valore, 100);
    for (int k = 4; k < 7; ++k)
        EXPECT_FALSE(vista.sonde.Acceso(ControlloLambda::BoxS, k));
    EXPECT_FALSE(vista.sonde.Acceso(ControlloLambda::AbilSensLambda, 1));
    EXPECT_FALSE(vista.sonde.Acceso(ControlloLambda::Sonda, 0));
    EXPECT_FALSE(vista.abilitato[TastoLambda::Esci]);
    EXPECT_FALSE(vista.visibile[TastoLambda::IniTarLambda]);
    EXPECT_TRUE(vista.visibile[TastoLambda::AvantiLambda]);
    EXPECT_TRUE(vista.abilitato[TastoLambda::AnnullaLambda]);
    EXPECT_EQ(vista.linee[0], std::nullopt);
    ASSERT_EQ(vista.grafici.size(), 1u);
    EXPECT_EQ(vista.grafici[0].alto, 5000);
    EXPECT_EQ(vista.grafici[0].basso, 0);
    // The time axis covers 300 samples, with the acquisition period turned from milliseconds into
    // seconds.
    EXPECT_DOUBLE_EQ(vista.grafici[0].fine, 300 * ecu::TempoAcqDati() / 1000.0);
    EXPECT_EQ(ecu::statoLive().CampioneVideata, -1);
}

TEST_F(ApprendimentoLambda, CancelInPhase1_PutsTheSavedValuesBack_TheScreenAsBefore)
{
    shell::ImpostoEdizione(QStringLiteral("93 KPW"));
    p.SegnaleGiriLambda.Valore = 0;
    IniTarLambda(vista);
    Eseguo(Ripetuto(2, 450));
    AnnullaLambda(vista);
    // The start had put -1 here, so 100 can only have come back from the saved copy.
    EXPECT_EQ(s0.LambdaMin.Valore, 100);
    EXPECT_EQ(s0.LambdaMax.Valore, 900);
    EXPECT_EQ(vista.sonde.Testo(TestoLambda::LambdaMin).trimmed(), QStringLiteral("100"));
    EXPECT_EQ(vista.sonde.Testo(TestoLambda::LambdaMax).trimmed(), QStringLiteral("900"));
    EXPECT_EQ(vista.Messaggio(), Segnalazione("SEGNALAZIONE_36"));
    EXPECT_EQ(vista.dati[0], QString());
    EXPECT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::Nessuna);
    EXPECT_EQ(vista.linee[1], std::nullopt);
    EXPECT_TRUE(vista.sonde.Acceso(ControlloLambda::Sonda, 1));
    EXPECT_TRUE(vista.sonde.Acceso(ControlloLambda::BoxS, 1));
    // The emulation frame by the screen's own rule: emulation not available here.
    EXPECT_FALSE(vista.sonde.Acceso(ControlloLambda::BoxS, 2));
    EXPECT_TRUE(vista.visibile[TastoLambda::IniTarLambda]);
    EXPECT_FALSE(vista.visibile[TastoLambda::AvantiLambda]);
    EXPECT_TRUE(vista.abilitato[TastoLambda::Esci]);
}

TEST_F(ApprendimentoLambda, GuidedCancelAfterTheSampling_TheProbeSelectedAgain_TheFittedChoicesKept)
{
    shell::stato().ProceduraGuidataAttiva = true;
    p.AbilSensori.Valore = 0x30;
    vista.sonde.SelezionoOpzione(OpzioneLambda::AbilSens, 0, 1);
    vista.sonde.SelezionoOpzione(OpzioneLambda::AbilSens, 1, 0);
    Avvio(1);
    Campionamento(Valori({100, 800}));
    // Makes sure that the sampling really moved the threshold, to 496.67, or the comparison with
    // the saved values would prove nothing.
    ASSERT_NE(p.SondaLambda[1].SogliaLH.Valore, 500);
    AnnullaLambda(vista);
    EXPECT_EQ(vista.selezioniGuidate, 1);
    // Selecting the probe again must not overwrite what the installer has chosen as fitted for
    // either probe.
    EXPECT_EQ(vista.SceltaMontata(0), 1);
    EXPECT_EQ(vista.SceltaMontata(1), 0);
    for (const ecu::ParametroCentralina *c : {&p.SondaLambda[1].LambdaMin, &p.SondaLambda[1].LambdaMax,
                                              &p.SondaLambda[1].SogliaLL, &p.SondaLambda[1].SogliaLH})
        EXPECT_EQ(c->Valore, c->ValoreSalvato);
    EXPECT_TRUE(vista.abilitato[TastoLambda::AvantiTar]);
    EXPECT_FALSE(vista.abilitato[TastoLambda::Esci]);
}

TEST_F(ApprendimentoLambda, ScreenClosedWhileLearning_StopsItAndPutsTheValuesBack)
{
    Avvio();
    InterrompoTaraturaLambda();
    EXPECT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::Nessuna);
    EXPECT_EQ(s0.LambdaMin.Valore, 100);
    // Differs from the saved 100, so a second call that restored values with no learning under way
    // would be noticed.
    s0.LambdaMin.Valore = 120;
    InterrompoTaraturaLambda();   // not learning: nothing
    EXPECT_EQ(s0.LambdaMin.Valore, 120);
}

} // namespace
