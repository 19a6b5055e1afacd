#include "AmbienteLive.h"

#include "ecu/live/PassoGraficoVideata.h"

#include <string>
#include <vector>

namespace ecutest {
namespace {

using ecu::statoLive;

// A chart that writes down what it is asked to draw.
class VistaFinta final : public ecu::VistaGraficoVideata
{
public:
    explicit VistaFinta(std::string nome) : nome_(std::move(nome)) {}
    std::vector<std::string> eventi;
    double larghezza = 100;

    double LarghezzaScala() const override { return larghezza; }
    void ScorroGrafico() override { Annoto("Scorro"); }
    void DisegnoAsseTempo(double basso, double alto) override
    {
        Annoto("Asse " + Numero(basso) + ".." + Numero(alto));
    }
    void ImpostoScala(double basso, double alto) override { Annoto("Scala " + Numero(basso) + ".." + Numero(alto)); }
    void DisegnoTraccia(const std::array<ecu::PuntoGrafico, ecu::NumeroPuntiVideata> &, int recente, int quale) override
    {
        Annoto("Traccia " + std::to_string(recente) + " valore " + std::to_string(quale));
    }
    void TraccioLinea(double x, double y) override { Annoto("Linea " + Numero(x) + "," + Numero(y)); }
    void DisegnoPunto(double x, double y) override { Annoto("Punto " + Numero(x) + "," + Numero(y)); }

private:
    static std::string Numero(double v)
    {
        return QString::number(v).toStdString();
    }
    void Annoto(const std::string &evento) { eventi.push_back(nome_ + " " + evento); }
    std::string nome_;
};

class PassoVideata : public AmbienteLive
{
protected:
    void SetUp() override
    {
        AmbienteLive::SetUp();
        // A calibration screen has just opened its small chart.
        ecu::AzzeroPuntiVideata();
        ecu::ImpostoTempoAcqDati([] { return 100; });
    }
    static ecu::CanaleCatalogo &Canale(int c) { return statoLive().CatalogoCanali.at(std::size_t(c)); }
    // The range the chart was last drawn with.
    static void Disegnato(int c, double basso, double alto)
    {
        Canale(c).MinimoDisegnato = basso;
        Canale(c).MassimoDisegnato = alto;
    }
};

TEST_F(PassoVideata, FirstPointIsADot_NextALine_ARangeReachedRedrawsFromTheRing)
{
    VistaFinta lambda("L");
    Disegnato(ecu::Canale::Lambda1, 16, 26);   // what value 20 gives

    ecu::PassoGraficoVideata({{lambda, ecu::Canale::Lambda1, 0, 20.0}});
    ecu::PassoGraficoVideata({{lambda, ecu::Canale::Lambda1, 0, 22.0}});
    ecu::PassoGraficoVideata({{lambda, ecu::Canale::Lambda1, 0, 30.0}});   // reaches the top: rescaled

    EXPECT_EQ(lambda.eventi, (std::vector<std::string>{"L Punto 0,20", "L Linea 1,22", "L Scala 16..36", "L Traccia 2 valore 0"}));
    EXPECT_EQ(Canale(ecu::Canale::Lambda1).MinimoDisegnato, 16);
    EXPECT_EQ(Canale(ecu::Canale::Lambda1).MassimoDisegnato, 36);
    EXPECT_EQ(statoLive().CampioniVideata[2].Valore, 30);
    EXPECT_EQ(statoLive().CampioniVideata[2].Campione, 2);
}

TEST_F(PassoVideata, AtTheRightEdgeTheWindowMovesOnceForTwoCharts)
{
    VistaFinta ingresso("A");
    VistaFinta uscita("B");
    const int canaleA = 25;   // the probe signal entering the deformation and the deformed one
    const int canaleB = 26;
    for (int n = 0; n < 100; ++n)
        ecu::PassoGraficoVideata({{ingresso, canaleA, 0, 50.0 + n % 3}, {uscita, canaleB, 1, 500.0}});
    ingresso.eventi.clear();
    uscita.eventi.clear();
    // Display range of A much wider than its points: the re-fit keeps it.
    Canale(canaleA).MinimoScala = Canale(canaleA).MinimoDisegnato = -1000;
    Canale(canaleA).MassimoScala = Canale(canaleA).MassimoDisegnato = 1000;

    ecu::PassoGraficoVideata({{ingresso, canaleA, 0, 51.0}, {uscita, canaleB, 1, 501.0}});   // point 100

    EXPECT_EQ(statoLive().InizioFinestra, 50);
    EXPECT_EQ(ingresso.eventi, (std::vector<std::string>{"A Scorro", "A Asse 5..15", "A Scala -1000..1000",
                                                         "A Traccia 100 valore 0"}));
    const ecu::CanaleCatalogo &b = Canale(canaleB);
    EXPECT_EQ(b.MinimoDati, 500);   // points 50 to 100 of the window
    EXPECT_EQ(b.MassimoDati, 501);
    ASSERT_EQ(uscita.eventi.size(), 4u);
    EXPECT_EQ(uscita.eventi[0], "B Scorro");
    EXPECT_EQ(uscita.eventi[3], "B Traccia 100 valore 1");
    EXPECT_EQ(statoLive().CampioniVideata[100].Valore2, 501);

    // The next point is a line again, from the middle.
    ingresso.eventi.clear();
    ecu::PassoGraficoVideata({{ingresso, canaleA, 0, 52.0}, {uscita, canaleB, 1, 500.5}});
    EXPECT_EQ(ingresso.eventi, (std::vector<std::string>{"A Linea 51,52"}));
}

TEST_F(PassoVideata, AChartWithoutAValueTakesNoPartAndNoValueTakesNoPoint)
{
    VistaFinta lambda("L");
    VistaFinta benzina("P");
    ecu::PassoGraficoVideata({{lambda, ecu::Canale::Lambda1, 0, std::nullopt}, {benzina, ecu::Canale::TONINJB, 1, std::nullopt}});
    EXPECT_EQ(statoLive().CampioneVideata, -1);

    Disegnato(ecu::Canale::TONINJB, 0, 10);   // what 4.5 ms gives
    ecu::PassoGraficoVideata({{lambda, ecu::Canale::Lambda1, 0, std::nullopt}, {benzina, ecu::Canale::TONINJB, 1, 4.5}});
    EXPECT_TRUE(lambda.eventi.empty());
    EXPECT_EQ(benzina.eventi, (std::vector<std::string>{"P Punto 0,4.5"}));
    EXPECT_EQ(statoLive().CampioniVideata[0].Valore2, 4.5);
    EXPECT_EQ(statoLive().CampioneVideata, 0);
}

// A point lies at its measured time, in the 100 ms periods the time axis counts: 65 points
// 250 ms apart (16 s of a learning's idle) end at 16 s, not at 6.4 s. After a silence the
// window moves on as often as the point needs, its axis showing the seconds it holds.
TEST_F(PassoVideata, PointsLieAtTheirMeasuredTime_TheAxisShowsTheRunsSeconds)
{
    VistaFinta tps("T");
    tps.larghezza = 300;
    for (int n = 0; n < 65; ++n) {
        ecu::PassoGraficoVideata({{tps, ecu::Canale::TPS, 0, 100.0, true}});
        orologio.advance(0.25);
    }
    EXPECT_EQ(statoLive().CampioneVideata, 160);
    EXPECT_EQ(statoLive().CampioniVideata[64].Campione, 160);
    EXPECT_EQ(statoLive().CampioniVideata[1].Campione, 3) << "250 ms: two and a half periods, rounded";
    EXPECT_EQ(statoLive().InizioFinestra, 0);

    // 40 s later, at 56 s: two half-window moves put the point inside again.
    orologio.advance(56.0 - 16.25);
    tps.eventi.clear();
    ecu::PassoGraficoVideata({{tps, ecu::Canale::TPS, 0, 120.0, true}});
    EXPECT_EQ(statoLive().CampioneVideata, 560);
    EXPECT_EQ(statoLive().InizioFinestra, 300);
    EXPECT_EQ(tps.eventi, (std::vector<std::string>{"T Scorro", "T Scorro", "T Asse 30..60", "T Linea 260,120"}));

    // Points that come faster than a period still move on, one period each.
    tps.eventi.clear();
    ecu::PassoGraficoVideata({{tps, ecu::Canale::TPS, 0, 121.0, true}});
    EXPECT_EQ(statoLive().CampioneVideata, 561);
}

} // namespace
} // namespace ecutest
