// The send timer's schedule: a periodic request keeps its period however late the event loop
// wakes, never goes out closer than the pause between messages to the message before it,
// and after an outage starts again from now without a burst; the answer time-outs and the
// pause after an answer keep their lengths. All on the fake clock.
#include "Ambiente.h"

#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "kline/TimerLink.h"
#include "kline/Trama.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace scadenzetest {

using namespace kline;
using provalink::Ambiente;
using provalink::Ponte;

qint64 OraMs(const platform::FakeClock &orologio)
{
    return qint64(std::llround(orologio.secondsSinceMidnight() * 1000.0));
}

TEST(Scadenze, TimerFiringLate_NextExpiryStaysOnTheSchedule_AWholePeriodBehindRestartsFromNow)
{
    const struct
    {
        const char *nome;
        int ritardo;          // ms after the expiry that the timer is served
        qint64 prossima;      // next expiry, from the start
    } casi[] = {
        {"on time", 0, 200},
        {"a little late", 7, 200},
        {"just short of a period", 99, 200},
        {"a whole period behind", 100, 300},
        {"an outage", 950, 1150},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        const qint64 inizio = OraMs(a.orologio);
        TimerLink t;
        t.avvio(100);
        EXPECT_EQ(t.scadenza(), inizio + 100);
        a.orologio.advance((100 + c.ritardo) / 1000.0);
        t.scatto(OraMs(a.orologio));
        EXPECT_EQ(t.scadenza() - inizio, c.prossima);
    }
}

TEST(Scadenze, PutOffExpiryKeepsTheSchedule_SameIntervalKeepsItAnOtherRestartsIt)
{
    Ambiente a;
    const qint64 inizio = OraMs(a.orologio);
    TimerLink t;
    t.avvio(100);
    a.orologio.advance(0.1);
    t.scatto(inizio + 100);
    t.rinvio(inizio + 130);
    EXPECT_EQ(t.scadenza(), inizio + 130);
    a.orologio.advance(0.03);
    t.scatto(inizio + 130);
    EXPECT_EQ(t.scadenza(), inizio + 200) << "the put-off expiry does not shift the schedule";

    t.proseguo(100);
    EXPECT_EQ(t.scadenza(), inizio + 200) << "running at that interval already";
    t.proseguo(250);
    EXPECT_EQ(t.scadenza(), inizio + 130 + 250) << "another interval counts from now";
    t.setInterval(250);
    EXPECT_EQ(t.scadenza(), inizio + 130 + 250);
    t.fermo();
    t.proseguo(250);
    EXPECT_EQ(t.scadenza(), inizio + 130 + 250) << "a stopped timer starts from now";
}

// A linked session polling the keep-alive every 100 ms, the pause between messages 20 ms.
class Sondaggio : public ::testing::Test
{
protected:
    static constexpr int Periodo = 100;
    static constexpr int Pausa = 20;

    void SetUp() override
    {
        a.parametri({"W5=0", "MsgSuccessivi=20"});
        AvvioCollegamento();
        ponte.avanzo(1000);
        ASSERT_TRUE(stato().Collegato);
        stato().IntervalloCiclico = Periodo;
        stato().TimeOutCiclico = 80;
        ImpostoIntervalloInvio(Periodo);
        ponte.avanzo(Periodo);   // the first poll at the new period
        ASSERT_EQ(stato().InvioMessaggio.interval(), Periodo);
    }

    // Serves the line until just before the send timer's next expiry, then wakes late by
    // ritardo ms as a busy event loop does; the time of the request written, -1 if none.
    qint64 Giro(int ritardo)
    {
        const qint64 prima = stato().UltimoInvioUs;
        const qint64 scadenza = stato().InvioMessaggio.scadenza();
        ponte.avanzo(int(scadenza - OraMs(a.orologio)) - 1);
        a.orologio.set((scadenza + ritardo) / 1000.0);
        ponte.avanzo(0);
        ponte.avanzo(Pausa);   // the answer comes in, or a put-off tick goes out
        return stato().UltimoInvioUs != prima ? stato().UltimoInvioUs / 1000 : -1;
    }

    Ambiente a;
    ecusim::EcuSimulata ecu;
    Ponte ponte{a, ecu};
};

TEST_F(Sondaggio, LateWakeUps_MeanPeriodIsThePeriod)
{
    std::vector<qint64> invii;
    for (int i = 0; i < 600; ++i) {
        const qint64 t = Giro((i * 7) % 10);   // 0 to 9 ms late, 4.5 on average
        ASSERT_GE(t, 0) << "period " << i;
        invii.push_back(t);
    }
    const double media = double(invii.back() - invii.front()) / double(invii.size() - 1);
    EXPECT_NEAR(media, Periodo, 0.02);
    for (std::size_t i = 1; i < invii.size(); ++i)
        ASSERT_GE(invii[i] - invii[i - 1], Periodo - 9) << "request " << i;
    EXPECT_EQ(stato().TentativiFalliti, 0);
}

TEST_F(Sondaggio, TickNearlyAPeriodLate_NextRequestWaitsThePauseAndTheScheduleGoesOn)
{
    const qint64 scadenza = stato().InvioMessaggio.scadenza();
    const qint64 tardi = Giro(Periodo - 5);
    EXPECT_EQ(tardi, scadenza + Periodo - 5);
    // The next expiry is 5 ms on: that tick waits until the line has been quiet for the
    // pause after the answer.
    const qint64 risposta = stato().UltimaRicezioneUs / 1000;
    ASSERT_GE(risposta, tardi);
    ponte.avanzo(Pausa + 5);
    const qint64 rinviata = stato().UltimoInvioUs / 1000;
    EXPECT_NE(rinviata, tardi) << "the tick put off, not dropped";
    EXPECT_EQ(rinviata, risposta + Pausa);
    // And the schedule is the one it was.
    EXPECT_EQ(stato().InvioMessaggio.scadenza(), scadenza + 2 * Periodo);
}

TEST_F(Sondaggio, AfterAnOutage_OneRequestNowThenAFullPeriod_NoBurst)
{
    const qint64 scadenza = stato().InvioMessaggio.scadenza();
    const int prima = int(ecu.richieste.size());
    const qint64 ripresa = Giro(1000);   // the event loop held for a second
    EXPECT_EQ(ripresa, scadenza + 1000);
    EXPECT_EQ(int(ecu.richieste.size()) - prima, 1) << "one request for the whole gap";
    EXPECT_EQ(stato().InvioMessaggio.scadenza(), ripresa + Periodo);
    EXPECT_EQ(Giro(0), ripresa + Periodo);
}

TEST_F(Sondaggio, AnswerStillOutAtTheTick_PollGoesThePauseAfterItAndTheScheduleGoesOn)
{
    stato().TimeOutCiclico = 150;
    ecu.aggiungoRegola({0x3E, -1, ecusim::TipoGuasto::Ritardo, 110, 0, 1});
    const qint64 scadenza = stato().InvioMessaggio.scadenza();
    ASSERT_EQ(Giro(0), scadenza);
    // The answer comes 110 ms on, past the next tick: that tick sends nothing and is owed.
    ponte.avanzo(Periodo);
    EXPECT_EQ(stato().UltimoInvioUs / 1000, scadenza) << "nothing sent at the tick";
    const qint64 risposta = stato().UltimaRicezioneUs / 1000;
    ASSERT_GT(risposta, scadenza + Periodo);
    ponte.avanzo(Pausa);
    EXPECT_EQ(stato().UltimoInvioUs / 1000, risposta + Pausa) << "the owed poll, once the line is quiet";
    EXPECT_EQ(Giro(0), scadenza + 2 * Periodo) << "then the schedule as it was";
    EXPECT_EQ(stato().TentativiFalliti, 0);
}

TEST_F(Sondaggio, UnansweredPoll_TimeOutCountsFromTheLateRequest)
{
    ecu.aggiungoRegola({0x3E, -1, ecusim::TipoGuasto::Silenzio, 0, 0, 1});
    const qint64 scadenza = stato().InvioMessaggio.scadenza();
    ponte.avanzo(int(scadenza - OraMs(a.orologio)) - 1);
    a.orologio.set((scadenza + 6) / 1000.0);
    ponte.avanzo(0);
    EXPECT_EQ(stato().TimeOutReq.scadenza(), scadenza + 6 + 80);
    ponte.avanzo(79);
    EXPECT_TRUE(stato().Collegato);
    ponte.avanzo(1);
    EXPECT_FALSE(stato().Collegato) << "the time-out after exactly its 80 ms";
    EXPECT_EQ(stato().TentativiFalliti, 1);
}

TEST(Scadenze, PauseAfterAnswer_HandlerWorkCountsInIt)
{
    const struct
    {
        const char *nome;
        double lavoro;   // seconds the handler works before it pauses
        double attesa;   // the pause it then waits
    } casi[] = {
        {"no work", 0.0, 0.020},
        {"5 ms of work", 0.005, 0.015},
        {"work longer than the pause", 0.030, 0.0},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        a.parametri({"MsgSuccessivi=20"});
        stato().Collegato = true;
        double attesa = -1;
        RegistroGestoreLettura(0xC5, [&](const QByteArray &) {
            a.orologio.advance(c.lavoro);
            attesa = PausaDopoRisposta();
        });
        AnalizzoRisposta(QByteArray("\x61\xC5\x01", 3));
        EXPECT_NEAR(attesa, c.attesa, 1e-6);
        EXPECT_DOUBLE_EQ(PausaDopoRisposta(), 0.020) << "outside a handler, the whole pause";
        CancelloGestori();
    }
}

TEST(Scadenze, PauseAfterAnswer_CountsFromTheHandlersOwnLastWrite)
{
    Ambiente a;
    a.parametri({"MsgSuccessivi=20"});
    stato().Collegato = true;
    platform::FakeSerialPort porta;
    porta.open(QStringLiteral("/dev/null"), 38400);
    CollegoPorta(&porta);
    double attesa = -1;
    RegistroGestoreLettura(0xC5, [&](const QByteArray &) {
        a.orologio.advance(0.030);
        InvioPayload(QByteArray("\x21\xB4", 2));
        a.orologio.advance(0.004);
        attesa = PausaDopoRisposta();
    });
    AnalizzoRisposta(QByteArray("\x61\xC5\x01", 3));
    EXPECT_NEAR(attesa, 0.016, 1e-6);
    CancelloGestori();
    CollegoPorta(nullptr);
}

} // namespace scadenzetest
