// End to end: the link polls the chart screen's live record at the sample period, the
// simulated ECU answers on the line, the dispatcher hands each answer to the live-data
// interpreter, and the live record fills with the decoded texts, one sample per period.
#include "AmbienteLive.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/InizializzoParametri.h"
#include "ecu/live/CollegamentoLive.h"
#include "ecu/live/TestiLive.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "platform/SerialPort.h"
#include "simulator/LiveData.h"

#include <vector>

namespace ecutest {
namespace {

using ecu::statoLive;

constexpr int Periodo = 250;

class PollingLive : public AmbienteLive
{
protected:
    void SetUp() override
    {
        AmbienteLive::SetUp();
        kline::stato().reset();
        kline::CancelloGestori();
        porta.open(QStringLiteral("simulata"), 38400);
        kline::CollegoPorta(&porta);
        ecu::CollegoAlLink();
        ecu::CollegoDatiLive();

        // The chart screen in front, its selection installed and its record in the periodic list.
        shell::stato().VideataAttiva = shell::CodiceVideata::Grafici;
        SelezioneGrafici(false);
        ecu::InizializzoCanali();
        auto &s = kline::stato();
        s.Parametri.TempoAcqDati = Periodo;
        s.Collegato = true;
        s.Fase = kline::FaseCollegamento::Collegato;
        s.PossoInviare = true;
        s.MessaggiCiclici[0] = kline::CreoTrama(QByteArray("\x21\xA1", 2));
        s.PosCiclico = 0;
        s.IntervalloCiclico = Periodo;
        s.TimeOutCiclico = 2000;
        s.InvioMessaggio.avvio(Periodo);

        ecu.copione = [](int k) {
            ecusim::ValoriLive v;
            v.giri = 1000 + 10 * k;
            v.lambda1 = 100 + k;
            return v;
        };
    }
    void TearDown() override
    {
        kline::CancelloGestori();
        kline::CollegoPorta(nullptr);
        kline::stato().reset();
        AmbienteLive::TearDown();
    }

    // One period of the clock: the timers that are due fire, and the ECU answers every
    // request frame the link wrote.
    void Periodo1()
    {
        orologio.advance(Periodo / 1000.0);
        kline::EseguoTimer();
        QByteArray scritto = porta.written.mid(letti);
        letti = porta.written.size();
        while (scritto.size() >= 4) {
            const int n = std::uint8_t(scritto[0]) - 0x80;
            const QByteArray richiesta = scritto.mid(3, n);
            scritto.remove(0, n + 4);
            istantiRichieste.push_back(orologio.secondsSinceMidnight());
            if (auto risposta = ecu.Rispondo(richiesta))
                porta.inject(kline::CreoTramaRisposta(*risposta, kline::stato().Parametri.Code_adresse));
        }
    }

    platform::FakeSerialPort porta;
    qsizetype letti = 0;
    ecusim::DatiLive ecu;
    std::vector<double> istantiRichieste;
};

TEST_F(PollingLive, TheLiveRecordFillsAtThePollingPeriodWithTheDecodedTexts)
{
    for (int i = 0; i < 20; ++i) {
        Periodo1();
        ASSERT_EQ(statoLive().NumeroCampione, i + 1) << "poll " << i;
        EXPECT_EQ(Testo(12), ecu::TestoADestra(QString::number(1000 + 10 * i)));   // GIRI
        EXPECT_EQ(Testo(13), ecu::TestoADestra(QString::number(100 + i)));         // Lambda1
        EXPECT_EQ(Testo(4), QStringLiteral("    1500"));                            // P1
        EXPECT_EQ(Testo(23), QStringLiteral("    1100"));                           // DELTAP
        EXPECT_EQ(Testo(24), ecu::TestoSenzaCanale());
    }
    ASSERT_EQ(istantiRichieste.size(), 20u);
    for (std::size_t i = 1; i < istantiRichieste.size(); ++i)
        EXPECT_NEAR(istantiRichieste[i] - istantiRichieste[i - 1], Periodo / 1000.0, 1e-9);
    EXPECT_DOUBLE_EQ(statoLive().TempoCampione, 19 * Periodo / 1000.0);
    EXPECT_EQ(statoLive().IndiceStorico, 19);
    EXPECT_EQ(statoLive().StoricoGrafico[19].Campione, 20);
    EXPECT_EQ(statoLive().StoricoGrafico[19].Dato[12], ecu::TestoADestra(QStringLiteral("1190")));
    EXPECT_TRUE(kline::stato().PossoInviare);
    EXPECT_EQ(kline::stato().TentativiFalliti, 0);
}

TEST_F(PollingLive, AMalformedAnswerStopsThePollUntilTheTimeOutPathTakesOver)
{
    Periodo1();
    ASSERT_EQ(statoLive().NumeroCampione, 1);
    // An answer that makes the arm fail: the lambda screen with a probe index out of range.
    shell::stato().VideataAttiva = shell::CodiceVideata::T_Lambda;
    statoLive().SondaCorrente = 20;
    class Vista final : public ecu::VistaTaraturaLambda
    {
    public:
        void MostroDatoTaratura(int, const QString &) override {}
        void ApprendoSoglieLambda(int) override {}
        void PassoTaraturaTPS() override {}
        double LarghezzaGrafico() const override { return 100; }
        void ScorroGrafico() override {}
        void DisegnoAsseTempo(double, double, int, int) override {}
        void PortoPennaX(double) override {}
        void TraccioLinea(double, double) override {}
        void DisegnoPunto(double, double) override {}
    } vista;
    ecu::ImpostoVistaLambda(&vista);
    Periodo1();
    EXPECT_FALSE(kline::stato().PossoInviare);
    EXPECT_TRUE(kline::stato().TimeOutReq.enabled());
    EXPECT_EQ(kline::stato().TimeOutReq.interval(), ecu::TimeOutFallimento);
    const auto richiesteFatte = istantiRichieste.size();
    Periodo1();   // nothing goes out while sending is forbidden; the 200 ms time-out fires
    EXPECT_EQ(istantiRichieste.size(), richiesteFatte);
    EXPECT_FALSE(kline::stato().Collegato);
}

TEST_F(PollingLive, WhileALambdaLearningRuns_OnlyEntry0IsPolled_FromWhicheverEntryWasNext)
{
    kline::stato().MessaggiCiclici[1] = kline::CreoTrama(QByteArray("\x21\xA7", 2));
    ecu::CollegoAlLink();
    const auto poll = [this] {
        const qsizetype prima = porta.written.size();
        Periodo1();
        return porta.written.mid(prima).mid(3, 2);
    };
    EXPECT_EQ(poll(), QByteArray("\x21\xA1", 2));
    // The status read is next when the learning starts: entry 0 all the same.
    ecu::stato().StatoTaratura = ecu::Taratura::Lambda1;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(poll(), QByteArray("\x21\xA1", 2)) << i;
    ecu::stato().StatoTaratura = ecu::Taratura::Nessuna;
    EXPECT_EQ(poll(), QByteArray("\x21\xA1", 2));
    EXPECT_EQ(poll(), QByteArray("\x21\xA7", 2));
    // Another calibration leaves the list alone.
    ecu::stato().StatoTaratura = ecu::Taratura::TPS;
    EXPECT_EQ(poll(), QByteArray("\x21\xA1", 2));
    EXPECT_EQ(poll(), QByteArray("\x21\xA7", 2));
    ecu::stato().StatoTaratura = ecu::Taratura::Nessuna;
    kline::agganci().StatoTaratura = nullptr;
}

TEST_F(PollingLive, StartUpBuildsTheCatalogue_TheSamplePeriodFollowsTheLinkParameters)
{
    statoLive().reset();
    ecu::InizializzoParametri();
    EXPECT_EQ(statoLive().CatalogoCanali[0].Nome.trimmed(), QStringLiteral("Gas pressure"));
    EXPECT_EQ(statoLive().CatalogoCanali[48].Massimo, 300);
    EXPECT_EQ(ecu::stato().CanaliSelezionati[0].Canale, -1);
    kline::stato().Parametri.TempoAcqDati = 120;
    EXPECT_EQ(ecu::TempoAcqDati(), 120);
}

} // namespace
} // namespace ecutest
