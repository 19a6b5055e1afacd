/*
 * Feeds simulated live answers straight to the interpreter, with the lambda calibration screen in
 * front and no polling involved, and checks what the screen is told to do. A recording view keeps
 * its calls as short texts, so one comparison covers both their content and their order. The
 * calibration state and current probe decide which calls come. Sample position and window start
 * sit in the shared live state and carry over between answers.
 */
#include "AmbienteLive.h"
#include "GeneratoreLive.h"

#include <string>
#include <vector>

namespace ecutest {
namespace {

using ecu::statoLive;
using namespace shell::CodiceVideata;

class VistaLambdaFinta final : public ecu::VistaTaraturaLambda
{
public:
    std::vector<std::string> eventi;
    QString dati[2];
    double larghezza = 100;

    void MostroDatoTaratura(int indice, const QString &testo) override { dati[indice] = testo; }
    // Leaves a fixed 450 as the last lambda value. The drawing tests expect that height, not the
    // answer's 700 or 710, which holds only if the learning runs before the drawing.
    void ApprendoSoglieLambda(int sonda) override
    {
        statoLive().UltimoValoreLambda = 450;
        eventi.push_back("Apprendo " + std::to_string(sonda));
    }
    void PassoTaraturaTPS() override { eventi.push_back("TPS"); }
    double LarghezzaGrafico() const override { return larghezza; }
    void ScorroGrafico() override { eventi.push_back("Scorro"); }
    void DisegnoAsseTempo(double basso, double alto, int tacche, int tick) override
    {
        // The axis ends are recorded times ten, so that tenths survive the cut to int.
        eventi.push_back("Asse " + std::to_string(int(basso * 10)) + " " + std::to_string(int(alto * 10)) + " "
                         + std::to_string(tacche) + " " + std::to_string(tick));
    }
    void PortoPennaX(double x) override { eventi.push_back("Penna " + std::to_string(int(x))); }
    void TraccioLinea(double x, double y) override
    {
        eventi.push_back("Linea " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }
    void DisegnoPunto(double x, double y) override
    {
        eventi.push_back("Punto " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }
};

class TaraturaLambda : public AmbienteLive
{
protected:
    void SetUp() override
    {
        AmbienteLive::SetUp();
        shell::stato().VideataAttiva = T_Lambda;
        Seleziono({15, 43, 30, 31, 0, 1, 32, 2, 4, 3, 8, 9, 7, 5, 6, 37, 10, 14, 36, 34, 16, 38, 39});
        ecu::ImpostoVistaLambda(&vista);
    }
    void Risposta(int giri, int lambda1, int lambda2)
    {
        ecusim::ValoriLive v;
        v.giri = giri;
        v.lambda1 = lambda1;
        v.lambda2 = lambda2;
        ecu::InterpretoDatiTempoReale(RispostaGrafici(v));
    }
    VistaLambdaFinta vista;
};

TEST_F(TaraturaLambda, WithoutCalibration_OnlyTheTwoLabelsChange)
{
    Risposta(2500, 700, 710);
    EXPECT_EQ(vista.dati[0], QStringLiteral("2500"));
    EXPECT_EQ(vista.dati[1], QStringLiteral("700"));
    EXPECT_TRUE(vista.eventi.empty());
    EXPECT_EQ(statoLive().NumeroCampione, 0);   // no chart sample here
    // Probe 0 shows lambda1 and probe 1 lambda2, so the same answer now gives 710.
    statoLive().SondaCorrente = 1;
    Risposta(2500, 700, 710);
    EXPECT_EQ(vista.dati[1], QStringLiteral("710"));
    EXPECT_TRUE(richieste.possoInviare);
}

TEST_F(TaraturaLambda, ThrottleCalibration_RunsTheThrottleStep)
{
    ecu::stato().StatoTaratura = ecu::Taratura::TPS;
    Risposta(2500, 700, 710);
    EXPECT_EQ(vista.eventi, std::vector<std::string>{"TPS"});
}

TEST_F(TaraturaLambda, FirstCalibrationSample_IsASinglePointAtTheLeftEdge)
{
    ecu::stato().StatoTaratura = ecu::Taratura::Lambda2;
    // With -1 no point is drawn yet: the first answer lands at 0 as a lone point, the second is
    // joined to it at 1 although the test does not advance the clock.
    statoLive().CampioneVideata = -1;
    statoLive().InizioFinestra = 0;
    Risposta(2500, 700, 710);
    Risposta(2500, 700, 710);
    EXPECT_EQ(vista.eventi, (std::vector<std::string>{"Apprendo 6", "Punto 0 450", "Apprendo 6", "Linea 1 450"}));
}

TEST_F(TaraturaLambda, SampleAtTheRightEdge_MovesTheWindowByHalfAndRedrawsTheTimeAxis)
{
    ecu::stato().StatoTaratura = ecu::Taratura::Lambda1;
    // With a width of 100, the next position, 100, reaches the right edge. The window start moves
    // by 50, so point 99 lies at 49, where the pen is put, and the new one at 50. Those 50
    // positions of 100 ms add 5 s to both axis ends: 0 and 30 s become 5 and 35.
    statoLive().CampioneVideata = 99;
    statoLive().InizioFinestra = 0;
    ecu::CanaleCatalogo &asse = statoLive().CatalogoCanali[ecu::Canale::CAMPIONI];
    asse.MinimoScala = 0;
    asse.MassimoScala = 300;
    ecu::ImpostoTempoAcqDati([] { return 100; });
    Risposta(2500, 700, 710);
    EXPECT_EQ(statoLive().InizioFinestra, 50);
    // The line starts where the scroll took point 99.
    EXPECT_EQ(vista.eventi, (std::vector<std::string>{"Apprendo 5", "Scorro", "Asse 50 350 6 10", "Penna 49", "Linea 50 450"}));
}

// The learning's points lie at their measured time in the 100 ms periods of the time axis:
// an answer every 250 ms puts the fifth at 1 s, position 10, not 4.
TEST_F(TaraturaLambda, SamplesLieAtTheirMeasuredTime)
{
    ecu::stato().StatoTaratura = ecu::Taratura::Lambda1;
    statoLive().CampioneVideata = -1;
    statoLive().InizioFinestra = 0;
    ecu::ImpostoTempoAcqDati([] { return 100; });
    for (int n = 0; n < 5; ++n) {
        Risposta(2500, 700, 710);
        orologio.advance(0.25);
    }
    EXPECT_EQ(statoLive().CampioneVideata, 10);
    EXPECT_EQ(vista.eventi.back(), "Linea 10 450");
}

TEST_F(TaraturaLambda, ProbeIndexOutsideTheSlots_TakesTheFailurePath)
{
    // An answer that cannot be matched to a probe re-arms the time-out once and leaves sending
    // forbidden.
    statoLive().SondaCorrente = 20;
    Risposta(2500, 700, 710);
    EXPECT_EQ(richieste.riarmi, 1);
    EXPECT_FALSE(richieste.possoInviare);
}

} // namespace
} // namespace ecutest
